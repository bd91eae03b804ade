// Micro-benchmarks of the per-line and per-byte work: reading header lines,
// cutting display lines, converting dates, parsing addresses and their
// numbers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "display_line.h"
#include "node_address.h"
#include "number_reader.h"
#include "packet_dates.h"
#include "packet_reader.h"

namespace {

// A file of `count` header-like lines in the temporary directory.
class LineFile {
 public:
  explicit LineFile(int count) {
    path_ = (std::filesystem::temp_directory_path() / "micro_bench.XXXXXX").string();
    const int fd = mkstemp(path_.data());
    std::string bytes;
    for (int i = 0; i < count; ++i)
      bytes += "Alice Smith of the echo@testnet#2:250/" + std::to_string(i % 500) + "\r";
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::perror("micro_bench");
    close(fd);
  }
  ~LineFile() { unlink(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

void read_lines(benchmark::State& state) {
  const LineFile file(100000);
  char line[LINE_READ_SIZE + 1];
  std::int64_t lines = 0;
  for (auto _ : state) {
    PacketStatus status = PS_OK;
    FileHandle handle = pkt_open(NO_FILE, file.path(), &status);
    while (pkt_read_line(line, LINE_READ_SIZE, handle) != nullptr) ++lines;
    handle = pkt_close(handle);
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(read_lines);

void cut_display_lines(benchmark::State& state) {
  std::string text;
  while (text.size() < 4096) text += "store and forward mail   moves from node to node ";
  text.resize(4096);
  for (auto _ : state) {
    const char* const end = text.c_str() + text.size();
    for (const char* cursor = text.c_str(); cursor < end;)
      benchmark::DoNotOptimize(
          cursor =
              cut_display_line(cursor, static_cast<std::size_t>(end - cursor), DISPLAY_WIDTH).next);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(cut_display_lines);

void convert_dates(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pkt_date3_to_date2("19900105083000", 1));
}
BENCHMARK(convert_dates);

// A month 13 carries into the next year: the fields are worked out in full.
void convert_carried_dates(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pkt_date3_to_date2("19901305083000", 1));
}
BENCHMARK(convert_carried_dates);

void parse_addresses(benchmark::State& state) {
  NodeAddress address{};
  for (auto _ : state)
    benchmark::DoNotOptimize(pkt_parse_address("Alice Smith@testnet#2:250/10.3", &address));
}
BENCHMARK(parse_addresses);

void parse_bare_addresses(benchmark::State& state) {
  NodeAddress address{};
  for (auto _ : state) benchmark::DoNotOptimize(pkt_parse_address("testnet#2:250/162", &address));
}
BENCHMARK(parse_bare_addresses);

void read_numbers(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pkt_read_number("250", nullptr, nullptr));
}
BENCHMARK(read_numbers);

}  // namespace

BENCHMARK_MAIN();
