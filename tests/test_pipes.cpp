// Packets read through a pipe, as standard input ("-" or /dev/stdin) or a
// named FIFO: the listing, the converted packet and the diagnostics are
// those of the same file, but for the name the programs print.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fifo_writer.h"
#include "packet_files.h"
#include "run_program.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

// Replaces every `from` in `text` by `to`.
std::string renamed(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

std::string read_sample() {
  std::string sample = read_file(SAMPLE_PATH);
  EXPECT_FALSE(sample.empty());
  return sample;
}

// Messages with texts of several chunks, and more bytes than the read-ahead
// holds, so that the pipe delivers them in many reads; a damaged message
// and an early end for the diagnostics.
std::string large_packet() {
  std::string packet =
      type3::header({.from = "Sysop@testnet#2:250/10", .creator = "Maker", .area = "ECHO"});
  for (int i = 0; i < 40; ++i) {
    std::string text;
    for (int line = 0; line < 150; ++line)
      text += "line " + std::to_string(line) + " of message " + std::to_string(i) +
              " with some words to wrap " + std::string(static_cast<std::size_t>(line % 90), 'w') +
              "\r";
    packet += type3::message({.to = "",
                              .subject = "Subject " + std::to_string(i),
                              .date = "20261220101500",
                              .id = "testnet#2:250/10 " + std::to_string(i),
                              .text = text});
    if (i == 20)
      packet += type3::message(
          {.from = "Bad", .to = "", .subject = "", .date = "", .id = "id", .text = "skipped"});
  }
  return packet + "\r" + "left unread";
}

struct Input {
  const char* name;
  std::string bytes;
  bool reports;  // the packet gives diagnostics
};

class Pipes : public ::testing::TestWithParam<Input> {};

TEST_P(Pipes, ListingIsThatOfTheFile) {
  TempDir dir;
  dir.write("p.3kt", GetParam().bytes);
  const ProgramRun file = run_program(LUMENO_PATH, {"p.3kt"}, {.directory = dir.path()});
  ASSERT_EQ(file.exit_status, 9);
  EXPECT_EQ(file.errors.empty(), !GetParam().reports);
  for (const std::string name : {"-", "/dev/stdin"}) {
    SCOPED_TRACE(name);
    const ProgramRun pipe = run_program(
        LUMENO_PATH, {name}, {.directory = dir.path(), .standard_input = GetParam().bytes});
    EXPECT_EQ(pipe.exit_status, file.exit_status);
    EXPECT_TRUE(pipe.output == renamed(file.output, "\"p.3kt\"", "\"" + name + "\""));
    EXPECT_EQ(pipe.errors, renamed(file.errors, "lumeno: p.3kt:", "lumeno: " + name + ":"));
  }
}

TEST_P(Pipes, ConversionIsThatOfTheFile) {
  TempDir dir;
  dir.write("p.3kt", GetParam().bytes);
  const ProgramRun file = run_program(TARVIK_PATH, {"p.3kt", "file.pkt", "testnet#2:250/20"},
                                      {.directory = dir.path()});
  ASSERT_EQ(file.exit_status, 9);
  const ProgramRun pipe =
      run_program(TARVIK_PATH, {"-", "pipe.pkt", "testnet#2:250/20"},
                  {.directory = dir.path(), .standard_input = GetParam().bytes});
  EXPECT_EQ(pipe.exit_status, file.exit_status);
  EXPECT_EQ(pipe.output, renamed(renamed(file.output, "file.pkt", "pipe.pkt"), "p.3kt", "-"));
  EXPECT_EQ(pipe.errors, renamed(file.errors, "tarvik: p.3kt:", "tarvik: -:"));
  const std::string converted = read_file(dir.path() + "/file.pkt");
  EXPECT_GT(converted.size(), 58u);
  EXPECT_TRUE(read_file(dir.path() + "/pipe.pkt") == converted);
}

INSTANTIATE_TEST_SUITE_P(Packets, Pipes,
                         ::testing::Values(Input{"Sample", read_sample(), false},
                                           Input{"Large", large_packet(), true}),
                         table::CaseName());

// A writer that brings the packet in small pieces, pausing between them,
// through a FIFO: the reader gets lines, texts and NULs cut at every place,
// and takes what has come where it holds a line's or a text's end; the
// conversion and the listing are still those of the file.
TEST_P(Pipes, PiecesWithPausesReadAsTheFile) {
  TempDir dir;
  dir.write("p.3kt", GetParam().bytes);
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ProgramRun file = run_program(TARVIK_PATH, {"p.3kt", "file.pkt", "testnet#2:250/20"},
                                      {.directory = dir.path()});
  ASSERT_EQ(file.exit_status, 9);
  const std::string& bytes = GetParam().bytes;
  std::thread writer([&fifo, &bytes] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    static constexpr std::size_t SIZES[] = {1, 13, 255, 256, 257, 997, 4096, 7};
    for (std::size_t at = 0, step = 0; at < bytes.size(); ++step) {
      const std::size_t size = std::min(SIZES[step % std::size(SIZES)], bytes.size() - at);
      std::fwrite(bytes.data() + at, 1, size, out);
      std::fflush(out);
      at += size;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::fclose(out);
  });
  const ProgramRun pipe =
      run_program(TARVIK_PATH, {"fifo", "pipe.pkt", "testnet#2:250/20"}, {.directory = dir.path()});
  writer.join();
  EXPECT_EQ(pipe.exit_status, file.exit_status);
  EXPECT_EQ(pipe.errors, renamed(file.errors, "tarvik: p.3kt:", "tarvik: fifo:"));
  EXPECT_TRUE(read_file(dir.path() + "/pipe.pkt") == read_file(dir.path() + "/file.pkt"));
}

// The output is always a file: "-" names one in the directory.
TEST(PipeOutput, TarvikWritesAFileNamedDash) {
  TempDir dir;
  const ProgramRun run = run_program(TARVIK_PATH, {"-", "-", "testnet#2:250/20"},
                                     {.directory = dir.path(), .standard_input = read_sample()});
  EXPECT_EQ(run.exit_status, 9);
  dir.write("p.3kt", read_sample());
  run_program(TARVIK_PATH, {"p.3kt", "file.pkt", "testnet#2:250/20"}, {.directory = dir.path()});
  EXPECT_TRUE(read_file(dir.path() + "/-") == read_file(dir.path() + "/file.pkt"));
  EXPECT_GT(read_file(dir.path() + "/-").size(), 58u);
}

struct FifoCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;  // "IN" stands for the input, "OUT.pkt" for the output
};

class FifoBeforeItsWriter : public ::testing::TestWithParam<FifoCase> {};

// A FIFO is opened as cat opens it: the program waits for a writer that
// comes later, and reads what it writes as it would the file.
TEST_P(FifoBeforeItsWriter, WaitsAndReadsAsTheFile) {
  TempDir dir;
  dir.write("p.3kt", read_sample());
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> file_arguments = GetParam().arguments;
  std::vector<std::string> fifo_arguments = GetParam().arguments;
  for (std::string& argument : file_arguments)
    argument = argument == "IN" ? "p.3kt" : renamed(argument, "OUT", "file");
  for (std::string& argument : fifo_arguments)
    argument = argument == "IN" ? "fifo" : renamed(argument, "OUT", "fifo");
  const ProgramRun file =
      run_program(GetParam().program, file_arguments, {.directory = dir.path()});
  ASSERT_EQ(file.exit_status, 9);
  LateFifoWriter writer(fifo, read_sample(), std::chrono::milliseconds(300));
  const ProgramRun run = run_program(GetParam().program, fifo_arguments, {.directory = dir.path()});
  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_TRUE(run.output == renamed(renamed(file.output, "file.pkt", "fifo.pkt"), "p.3kt", "fifo"))
      << run.output;
  EXPECT_EQ(run.errors, "");
  if (std::string(GetParam().program) == TARVIK_PATH) {
    EXPECT_TRUE(read_file(dir.path() + "/fifo.pkt") == read_file(dir.path() + "/file.pkt"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FifoBeforeItsWriter,
    ::testing::Values(FifoCase{"Lumeno", LUMENO_PATH, {"IN"}},
                      FifoCase{"Tarvik", TARVIK_PATH, {"IN", "OUT.pkt", "testnet#2:250/20"}}),
    table::CaseName());

// An empty pipe is a file that holds no packet.
TEST(PipeFailures, EmptyPipeIsNoPacket) {
  TempDir dir;
  const ProgramRun run =
      run_program(LUMENO_PATH, {"-"}, {.directory = dir.path(), .standard_input = ""});
  EXPECT_EQ(run.exit_status, 6);
  EXPECT_EQ(run.errors, "lumeno: -: not a type 3 ASCII packet: the file is empty\n");
}

}  // namespace
