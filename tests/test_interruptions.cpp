// Signals that come while the input is being read: into a stalled pipe, an
// endless text, an endless pipe behind the end of the packet, a blocked
// open of a FIFO, a huge text from a file. tarvik ends soon after, by the
// same signal, with the packet of the messages converted before and no word
// about the message in hand; lumeno ends by the signal too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;
using namespace std::chrono_literals;

const std::string ADDRESS = "testnet#2:250/20";

// A generous bound on the time from the signal to the end: a run that waits
// for more input instead of ending takes the 20 s of the watchdog.
constexpr std::chrono::seconds PROMPT_END{5};

// The packet header and two whole messages, the second with a longer text.
std::string two_messages() {
  return type3::header({.area = "ECHO"}) +
         type3::message({.to = "", .id = "1", .text = "First text.\r"}) +
         type3::message({.to = "", .id = "2", .text = std::string(600, 's') + "\r"});
}

// The start of a third message, up to its text.
std::string third_message_start() {
  type3::Message third{.to = "", .id = "3", .text = "Third text, "};
  third.nul = false;
  return type3::message(third);
}

enum class Program { tarvik, lumeno };
enum class Feed { stalled, endless, fifo_without_writer };

struct InterruptedRead {
  const char* name;
  Program program;
  Feed feed;
  std::string input;    // written into the pipe
  std::string endless;  // then these bytes over and over (Feed::endless)
  int signal_number;
  bool converted_before;  // the packet of two_messages() was converted before
  int count;              // the count line's number
};

class InterruptedReads : public ::testing::TestWithParam<InterruptedRead> {};

TEST_P(InterruptedReads, EndPromptlyWithTheMessagesConvertedBefore) {
  const InterruptedRead& c = GetParam();
  TempDir dir;
  dir.write("out.pkt", "old output");
  const std::string program = c.program == Program::tarvik ? TARVIK_PATH : LUMENO_PATH;
  std::string input = "-";
  RunOptions options{.directory = dir.path()};
  if (c.feed == Feed::fifo_without_writer) {
    input = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    options.signal_cue = SignalCue{c.signal_number, [](bool) { return true; }, 300ms};
  } else {
    options.standard_input = c.input;
    options.endless_input = c.endless;
    options.input_stays_open = c.feed == Feed::stalled;
    // Once the whole input is in the pipe, the program has read all but
    // what the pipe holds, and waits or reads on.
    options.signal_cue = SignalCue{c.signal_number, [](bool written) { return written; }, 300ms};
  }
  const std::vector<std::string> arguments =
      c.program == Program::tarvik ? std::vector<std::string>{input, "out.pkt", ADDRESS}
                                   : std::vector<std::string>{input};
  const ProgramRun run = run_program(program, arguments, options);
  EXPECT_EQ(run.exit_status, -c.signal_number);
  EXPECT_GE(run.signal_to_end.count(), 0);
  EXPECT_LT(run.signal_to_end, PROMPT_END);
  if (c.program == Program::lumeno) {
    EXPECT_EQ(run.errors, "");
    return;
  }
  const std::string out = read_file(dir.path() + "/out.pkt");
  if (c.converted_before) {
    dir.write("before.3kt", two_messages());
    ASSERT_EQ(
        run_program(TARVIK_PATH, {"before.3kt", "before.pkt", ADDRESS}, {.directory = dir.path()})
            .exit_status,
        9);
    const std::string before = read_file(dir.path() + "/before.pkt");
    ASSERT_GT(before.size(), 61u);
    EXPECT_TRUE(out == before) << hex_dump(out);
    EXPECT_EQ(run.errors, "tarvik: out.pkt: " + std::string(strsignal(c.signal_number)) +
                              "; the packet holds the messages converted before it\n");
  } else {
    EXPECT_EQ(out, "old output");
    EXPECT_EQ(run.errors, "tarvik: out.pkt: " + std::string(strsignal(c.signal_number)) +
                              "; no output was made\n");
  }
  EXPECT_TRUE(run.output.ends_with(tarvik_count_line(c.count))) << run.output;
}

std::vector<InterruptedRead> interrupted_reads() {
  const std::string inside_text = two_messages() + third_message_start() + std::string(200000, 't');
  // The third message's header stalls among long additional lines.
  std::string inside_header =
      two_messages() + lines("Carol@testnet#2:250/30", "", "Subj", "19900105083000", "", "3", "");
  for (int i = 0; i < 20; ++i) inside_header += lines("NAME" + std::string(240, 'v'));
  return {
      {"TarvikInAStalledText", Program::tarvik, Feed::stalled, inside_text, "", SIGTERM, true, 3},
      {"TarvikInAStalledTextByInterrupt", Program::tarvik, Feed::stalled, inside_text, "", SIGINT,
       true, 3},
      {"TarvikInAStalledTextByHangup", Program::tarvik, Feed::stalled, inside_text, "", SIGHUP,
       true, 3},
      {"TarvikInAStalledHeader", Program::tarvik, Feed::stalled, inside_header, "", SIGTERM, true,
       2},
      {"TarvikInAStalledPacketHeader", Program::tarvik, Feed::stalled, lines("3ASCII", "From"), "",
       SIGTERM, false, 0},
      // (head; yes): the rest of a text that never ends.
      {"TarvikInAnEndlessText", Program::tarvik, Feed::endless,
       two_messages() + third_message_start(), "y\n", SIGTERM, true, 3},
      // A damaged header (an empty Date) whose text never ends: the skip
      // towards its NUL is stopped, and the message is not spoken of.
      {"TarvikSkippingAnEndlessText", Program::tarvik, Feed::endless,
       two_messages() + lines("Bad", "", "", "", "", "4", "", "") + "text", "y\n", SIGTERM, true,
       2},
      // Behind the empty line that ends the packet, bytes without end: the
      // count of those not read never comes.
      {"TarvikBehindTheEndOfThePacket", Program::tarvik, Feed::endless, two_messages() + "\r",
       "junk\r", SIGTERM, true, 2},
      {"TarvikOpeningAFifoWithoutWriter", Program::tarvik, Feed::fifo_without_writer, "", "",
       SIGTERM, false, 0},
      {"LumenoInAStalledText", Program::lumeno, Feed::stalled, inside_text, "", SIGTERM, false, 0},
      {"LumenoInAnEndlessText", Program::lumeno, Feed::endless,
       two_messages() + third_message_start(), "y\n", SIGTERM, false, 0},
      {"LumenoOpeningAFifoWithoutWriter", Program::lumeno, Feed::fifo_without_writer, "", "",
       SIGTERM, false, 0},
  };
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedReads, ::testing::ValuesIn(interrupted_reads()),
                         table::CaseName());

// A pipe that brings whole messages and then stalls, at several points:
// every message whose NUL has come through is in the packet when the
// signal comes, however few bytes that is; the reader cuts the lines and
// texts that have arrived and does not wait to fill its window. The packet
// is the one that the same whole messages give from a file.
struct StalledPipe {
  const char* name;
  int whole;          // the whole messages written before the stall
  std::string after;  // what follows them before the stall
  int signal_number;
};

class StalledPipes : public ::testing::TestWithParam<StalledPipe> {};

// Small netmail messages, numbered from 1: 50 of them take 4,650 bytes.
std::string small_messages(int count) {
  std::string packet;
  for (int i = 1; i <= count; ++i) packet += type3::message({.id = std::to_string(i)});
  return packet;
}

TEST_P(StalledPipes, KeepEveryMessageWhoseNulHasCome) {
  const StalledPipe& c = GetParam();
  TempDir dir;
  const std::string whole = type3::header({}) + small_messages(c.whole);
  const ProgramRun run = run_program(
      TARVIK_PATH, {"-", "out.pkt", ADDRESS},
      {.directory = dir.path(),
       .standard_input = whole + c.after,
       .input_stays_open = true,
       .signal_cue = SignalCue{c.signal_number, [](bool written) { return written; }, 300ms}});
  EXPECT_EQ(run.exit_status, -c.signal_number);
  EXPECT_LT(run.signal_to_end, PROMPT_END);
  dir.write("whole.3kt", whole);
  ASSERT_EQ(run_program(TARVIK_PATH, {"whole.3kt", "whole.pkt", ADDRESS}, {.directory = dir.path()})
                .exit_status,
            9);
  const std::string out = read_file(dir.path() + "/out.pkt");
  EXPECT_TRUE(out == read_file(dir.path() + "/whole.pkt")) << hex_dump(out);
  EXPECT_TRUE(run.output.ends_with(tarvik_count_line(c.whole))) << run.output;
  EXPECT_EQ(run.errors, "tarvik: out.pkt: " + std::string(strsignal(c.signal_number)) +
                            "; the packet holds the messages converted before it\n");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StalledPipes,
    ::testing::Values(StalledPipe{"FiftyMessagesByInterrupt", 50, "", SIGINT},
                      StalledPipe{"FiveMessagesByTerm", 5, "", SIGTERM},
                      StalledPipe{"NoMessageByTerm", 0, "", SIGTERM},
                      StalledPipe{"OneMessageByHangup", 1, "", SIGHUP},
                      // In the middle of the next message's From line, of its header
                      // behind a whole line, and of its text.
                      StalledPipe{"InTheNextFromLine", 50, "Alice@test", SIGINT},
                      StalledPipe{"InTheNextHeader", 50,
                                  lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20"), SIGTERM},
                      StalledPipe{"InTheNextText", 3,
                                  lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hello",
                                        "19900105083000", "", "4", "", "") +
                                      "Half a text",
                                  SIGTERM}),
    table::CaseName());

// A damaged message skipped up to its NUL, then whole messages, then the
// stall: the skip does not wait for a full block behind the NUL.
TEST(StalledPipeAfterASkip, KeepsTheMessagesBehindTheDamagedOne) {
  TempDir dir;
  const std::string damaged = lines("Bad", "", "", "", "", "9", "", "") + "text" + '\0';
  const std::string input = type3::header({}) + damaged + small_messages(3);
  const ProgramRun run =
      run_program(TARVIK_PATH, {"-", "out.pkt", ADDRESS},
                  {.directory = dir.path(),
                   .standard_input = input,
                   .input_stays_open = true,
                   .signal_cue = SignalCue{SIGTERM, [](bool written) { return written; }, 300ms}});
  EXPECT_EQ(run.exit_status, -SIGTERM);
  dir.write("whole.3kt", input);
  ASSERT_EQ(run_program(TARVIK_PATH, {"whole.3kt", "whole.pkt", ADDRESS}, {.directory = dir.path()})
                .exit_status,
            9);
  EXPECT_TRUE(read_file(dir.path() + "/out.pkt") == read_file(dir.path() + "/whole.pkt"));
  EXPECT_TRUE(run.output.ends_with(tarvik_count_line(3))) << run.output;
}

// Behind the empty line that ends the packet the converted messages are on
// disk before anything further is read: a kill, which nothing can catch,
// while the count of the bytes behind goes on finds them there.
TEST(InterruptedPipe, MessagesBeforeTheEndOfThePacketAreOnDiskBeforeReadingOn) {
  TempDir dir;
  const ProgramRun run =
      run_program(TARVIK_PATH, {"-", "out.pkt", ADDRESS},
                  {.directory = dir.path(),
                   .standard_input = two_messages() + "\r",
                   .endless_input = "junk\r",
                   .signal_cue = SignalCue{SIGKILL, [](bool written) { return written; }, 300ms}});
  EXPECT_EQ(run.exit_status, -SIGKILL);
  dir.write("before.3kt", two_messages());
  ASSERT_EQ(
      run_program(TARVIK_PATH, {"before.3kt", "before.pkt", ADDRESS}, {.directory = dir.path()})
          .exit_status,
      9);
  EXPECT_TRUE(read_file(dir.path() + "/out.pkt") == read_file(dir.path() + "/before.pkt"));
}

// A text of 512 MiB from a file, interrupted once its bytes reach the
// output: the message is dropped whole, the reader does not go on to read
// the rest of its text as headers (no warning of a made-up message), and
// the run ends soon after the signal.
TEST(InterruptedFile, HugeTextIsDroppedWhole) {
  TempDir dir;
  const std::string input = dir.path() + "/in.3kt";
  {
    std::ofstream file(input, std::ios::binary);
    file << two_messages() << third_message_start();
    const std::string block(1 << 20, 'h');
    for (int i = 0; i < 512; ++i) file << block;
    file << '\0' << type3::message({.to = "", .id = "4"});
  }
  const std::string output = dir.path() + "/out.pkt";
  const RunOptions options{.stdout_path = dir.path() + "/stdout",
                           .signal_cue = SignalCue{SIGTERM, [&output](bool) {
                                                     std::error_code error;
                                                     return std::filesystem::file_size(
                                                                output, error) > (4u << 20) &&
                                                            !error;
                                                   }}};
  const ProgramRun run = run_program(TARVIK_PATH, {input, output, ADDRESS}, options);
  EXPECT_EQ(run.exit_status, -SIGTERM);
  EXPECT_GE(run.signal_to_end.count(), 0);
  EXPECT_LT(run.signal_to_end, PROMPT_END);
  EXPECT_EQ(run.errors, "tarvik: " + output +
                            ": Terminated; the packet holds the messages converted before it\n");
  dir.write("before.3kt", two_messages());
  ASSERT_EQ(
      run_program(TARVIK_PATH, {"before.3kt", "before.pkt", ADDRESS}, {.directory = dir.path()})
          .exit_status,
      9);
  EXPECT_TRUE(read_file(output) == read_file(dir.path() + "/before.pkt"));
  EXPECT_TRUE(read_file(dir.path() + "/stdout").ends_with(tarvik_count_line(3)));
}

}  // namespace
