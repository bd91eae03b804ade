// How a conversion ends when it cannot run its course: killed or
// interrupted at any moment, on a full disk, with its standard descriptors
// closed. Whatever happens, the output is a complete type 2 packet of the
// first messages, each exactly as the whole conversion writes it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_walk.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;
const std::string ADDRESS = "testnet#2:250/20";

// Conference mail of texts from a few bytes to a few KiB: about `bytes` in
// all.
std::string generated_packet(std::size_t bytes) {
  std::string packet = type3::header({.area = "ECHO"});
  for (std::size_t i = 0; packet.size() < bytes; ++i)
    packet += type3::message(
        {.to = "",
         .subject = "Subject " + std::to_string(i),
         .date = "20261220101500",
         .id = "id " + std::to_string(i),
         .text = std::string(i % 7 == 0 ? 5 : 40 + i % 3000, static_cast<char>('a' + i % 26))});
  return packet;
}

class ConversionEndings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    packet_dir_ = new TempDir;
    input_ = packet_dir_->write("in.3kt", generated_packet(16u << 20));
  }
  static void TearDownTestSuite() {
    delete packet_dir_;
    packet_dir_ = nullptr;
  }

  ProgramRun convert(RunOptions options = {}) {
    if (options.stdout_path.empty()) options.stdout_path = dir_.path() + "/stdout";
    return run_program(TARVIK, {input_, output_, ADDRESS}, options);
  }

  // The whole conversion, and how long it takes (the shorter of two runs).
  void convert_whole() {
    for (int run = 0; run < 2; ++run) {
      const auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(convert().exit_status, 9);
      const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
      duration_ = run == 0 ? took : std::min(duration_, took);
    }
    complete_ = read_file(output_);
    ASSERT_EQ(walk_type2(complete_).error, "");
  }

  // Runs the conversion `runs` times, sending `signal` at moments spread
  // over the time the whole one takes (convert_whole first); `check` looks
  // at each run and its output.
  template <typename Check>
  void signal_at_spread_moments(int signal_number, int runs, Check check) {
    const std::size_t all = walk_type2(complete_).messages.size();
    bool stopped_in_the_middle = false;
    for (int i = 1; i <= runs; ++i) {
      SCOPED_TRACE("signal after " + std::to_string(i) + "/" + std::to_string(runs + 2) +
                   " of the run");
      std::filesystem::remove(output_);
      RunOptions options;
      options.signal_after = {signal_number, duration_ * i / (runs + 2)};
      const ProgramRun run = convert(options);
      check(run);
      if (std::filesystem::exists(output_)) {
        const std::string out = read_file(output_);
        EXPECT_TRUE(holds_first_messages_of(out, complete_)) << out.size() << " bytes";
        const std::size_t held = walk_type2(as_a_reader_finds_it(out)).messages.size();
        stopped_in_the_middle |= held > 0 && held < all;
      }
    }
    EXPECT_TRUE(stopped_in_the_middle) << "no run was stopped in the middle of the packet";
  }

  static TempDir* packet_dir_;
  static std::string input_;
  TempDir dir_;
  std::string output_ = dir_.path() + "/out.pkt";
  std::chrono::microseconds duration_{};
  std::string complete_;
};

TempDir* ConversionEndings::packet_dir_ = nullptr;
std::string ConversionEndings::input_;

// Killed by SIGKILL (as by the out-of-memory killer) at any moment: no file
// yet, or a complete packet of the first messages; bytes that no reader
// reaches may follow its end marker, what the interrupted write left.
TEST_F(ConversionEndings, KilledAtAnyMomentLeavesACompletePacket) {
  convert_whole();
  signal_at_spread_moments(SIGKILL, 12, [](const ProgramRun& run) {
    EXPECT_TRUE(run.exit_status == -SIGKILL || run.exit_status == 9) << run.exit_status;
  });
}

// SIGTERM, SIGINT and SIGHUP stop the conversion at the end of the hook in
// progress: the output is closed as a complete packet, with nothing behind
// its end marker (a message cut short is left out), and the program ends by
// the same signal.
TEST_F(ConversionEndings, InterruptedAtAnyMomentClosesACompletePacket) {
  convert_whole();
  for (const auto& [signal_to_send, runs] : {std::pair{SIGTERM, 8}, {SIGINT, 4}, {SIGHUP, 4}}) {
    const int signal_number = signal_to_send;  // a structured binding is no lambda's to capture
    SCOPED_TRACE(strsignal(signal_number));
    signal_at_spread_moments(signal_number, runs, [&](const ProgramRun& run) {
      if (run.exit_status == 9) return;  // done before the signal came
      EXPECT_EQ(run.exit_status, -signal_number);
      // A signal that comes while the program is still being loaded ends
      // it before it has touched anything.
      if (!std::filesystem::exists(output_)) return;
      const std::string out = read_file(output_);
      EXPECT_EQ(as_a_reader_finds_it(out), out) << "bytes behind the end marker";
      EXPECT_EQ(run.errors, "tarvik: " + output_ + ": " + strsignal(signal_number) +
                                "; the packet holds the messages converted before it\n");
    });
  }
}

// A signal that the caller set to be ignored (a job started in the
// background ignores SIGINT) stays ignored: the conversion runs its course.
// tarvik starts with SIGTERM ignored, as a shell's `trap '' TERM` before
// an exec leaves it, and gets one in the middle of the conversion.
TEST_F(ConversionEndings, AnIgnoredSignalStaysIgnored) {
  convert_whole();
  RunOptions options;
  options.stdout_path = dir_.path() + "/stdout";
  options.signal_after = {SIGTERM, duration_ / 2};
  options.ignored_signals = {SIGTERM};
  const ProgramRun run = run_program(TARVIK, {input_, output_, ADDRESS}, options);
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_TRUE(read_file(output_) == complete_) << "the packet differs from the whole conversion";
}

// SIGPIPE, from a standard output whose reader has gone (tarvik ... | head),
// is caught as SIGTERM is: a run whose progress meets it in the middle
// closes its output as a complete packet, removes the reservation of a
// packet in a directory, says so and ends by SIGPIPE. One that meets it only
// at the last flush, once the packet in the directory has its name, is a
// success: the packet is delivered, and a caller that sees 9 does not
// deliver it again.
struct BrokenPipeCase {
  const char* name;
  int messages;
  bool into_directory;
  int status;
};

class BrokenPipes : public ::testing::TestWithParam<BrokenPipeCase> {};

TEST_P(BrokenPipes, EndAsASignalThatStopsTheRunDoes) {
  const BrokenPipeCase& c = GetParam();
  TempDir dir;
  std::string packet = type3::header({});
  for (int i = 0; i < c.messages; ++i) packet += type3::message({.id = std::to_string(i)});
  const std::string input = dir.write("in.3kt", packet);
  const std::string box = dir.path() + "/box";
  std::filesystem::create_directory(box);
  const std::string output = c.into_directory ? box : dir.path() + "/out.pkt";
  const ProgramRun run = run_program(
      TARVIK, {input, output, ADDRESS},
      {.stdout_reader_gone = true, .environment = {{"SOURCE_DATE_EPOCH", "1799331330"}}});
  EXPECT_EQ(run.exit_status, c.status);
  const std::string named = box + "/6b3f9e02.pkt";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(box))
    names.push_back(entry.path().filename());
  if (c.status == 9) {
    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(names, std::vector<std::string>{"6b3f9e02.pkt"});
    EXPECT_EQ(walk_type2(read_file(named)).messages.size(), static_cast<std::size_t>(c.messages));
    return;
  }
  EXPECT_EQ(names, std::vector<std::string>{});
  if (c.into_directory) {
    EXPECT_EQ(run.errors, "tarvik: " + box + ": " + strsignal(SIGPIPE) +
                              "; no packet was left in the directory\n");
  } else {
    EXPECT_EQ(run.errors, "tarvik: " + output + ": " + strsignal(SIGPIPE) +
                              "; the packet holds the messages converted before it\n");
    const std::string out = read_file(output);
    EXPECT_EQ(as_a_reader_finds_it(out), out) << "bytes behind the end marker";
    EXPECT_EQ(walk_type2(out).error, "");
    EXPECT_LT(walk_type2(out).messages.size(), static_cast<std::size_t>(c.messages));
  }
}

// The progress of 20,000 messages is more than standard output's buffer
// holds, so it meets the pipe in the middle; that of two fits until the
// end.
INSTANTIATE_TEST_SUITE_P(
    Signals, BrokenPipes,
    ::testing::Values(BrokenPipeCase{"InTheMiddleIntoADirectory", 20000, true, -SIGPIPE},
                      BrokenPipeCase{"InTheMiddleIntoAFile", 20000, false, -SIGPIPE},
                      BrokenPipeCase{"AtTheLastFlushIntoADirectory", 2, true, 9}),
    table::CaseName());

// A small file system of its own, mounted for the test where it may mount
// one.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (mount("tmpfs", disk_.path().c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount(disk_.path().c_str());
  }
  TempDir dir_;
  TempDir disk_;
  bool mounted_ = false;
};

// The disk fills in the middle of the packet: the run stops with the write
// error, and the output is the packet of the messages that reached the
// disk, with nothing behind it; never less than the empty packet.
TEST_F(FullDisk, StopsWithTheLastCompletePacket) {
  const std::string input = dir_.write("in.3kt", generated_packet(400u << 10));
  const std::string output = disk_.path() + "/out.pkt";
  const ProgramRun run = run_program(TARVIK, {input, output, ADDRESS});
  EXPECT_EQ(run.exit_status, 7);
  EXPECT_TRUE(run.output.ends_with(error_report("Write error", std::to_string(ENOSPC))))
      << run.output.substr(run.output.size() > 200 ? run.output.size() - 200 : 0);
  const std::string out = read_file(output);
  ASSERT_GE(out.size(), 61u);
  EXPECT_EQ(as_a_reader_finds_it(out), out) << "bytes behind the end marker";
  EXPECT_EQ(walk_type2(out).error, "");

  // The same messages, converted where there is room.
  const std::string roomy = dir_.path() + "/roomy.pkt";
  ASSERT_EQ(run_program(TARVIK, {input, roomy, ADDRESS}).exit_status, 9);
  EXPECT_TRUE(holds_first_messages_of(out, read_file(roomy)));
}

// With descriptors 0, 1 and 2 closed, no file the converter opens takes
// their place: the buffered progress is not written into the packet.
TEST(ClosedStandardDescriptors, LeaveThePacketAsItIs) {
  TempDir dir;
  const std::string input = dir.write("in.3kt", generated_packet(200u << 10));
  const std::string output = dir.path() + "/out.pkt";
  const std::string expected = dir.path() + "/expected.pkt";
  ASSERT_EQ(run_program(TARVIK, {input, expected, ADDRESS}).exit_status, 9);
  RunOptions options;
  options.standard_descriptors_closed = true;
  const ProgramRun run = run_program(TARVIK, {input, output, ADDRESS}, options);
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_TRUE(read_file(output) == read_file(expected)) << "the packets differ";
}

}  // namespace
