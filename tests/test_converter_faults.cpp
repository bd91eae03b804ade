// The converter under failures that only a test build of its host-file
// layer can bring about: failed positioning and writes, a failed close, a
// delete that leaves the old file, and a link planted between delete and
// create.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fault_loop.h"
#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type2_walk.h"

namespace {

using table::PrintTo;

const std::string FAULTY_TARVIK = TARVIK_FAULTY_PATH;

const std::string PACKET = type3::header({}) + type3::message({}) + type3::message({});

// The type 2 packet of PACKET and of its beginnings, laid out by hand.
std::string empty_packet() {
  return type2::fsc0045_header({2, 250, 1, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) +
         type2::TEXT_END_AND_MARKER;
}
std::string message_bytes() {
  return type2::record({10, 20, 250, 250, 0, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Hello"}) +
         "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r";
}
std::string two_messages() {
  return empty_packet().substr(0, 58) + message_bytes() + '\0' + message_bytes() +
         type2::TEXT_END_AND_MARKER;
}

// The seam fails every operation with EIO.
std::string report(const std::string& text, int error_number = EIO) {
  return error_report(text, std::to_string(error_number));
}

class ConverterFaults : public ::testing::Test {
 protected:
  ProgramRun convert(const std::string& fault) {
    input_ = dir_.write("in.3kt", PACKET);
    RunOptions options;
    options.environment = {{"PACKET_FAULT", fault}, {"PACKET_FAULT_OUTPUT", output()}};
    ProgramRun run = run_program(FAULTY_TARVIK, {input_, output(), "testnet#2:250/20"}, options);
    out_ = read_file(output());
    return run;
  }
  std::string output() const { return dir_.path() + "/out.pkt"; }
  std::string opening() const { return tarvik_banner(input_, output()); }
  TempDir dir_;
  std::string input_;
  std::string out_;
};

TEST_F(ConverterFaults, WithoutAFaultTheTestBuildConvertsAsUsual) {
  const ProgramRun run = convert("");
  EXPECT_EQ(out_, two_messages()) << hex_dump(out_);
  EXPECT_EQ(run.output, opening() + "1\r2\r" + tarvik_count_line(2));
  EXPECT_EQ(run.exit_status, 9);
}

// The test build's buffer holds 8 KiB and is written out at the end of a
// message once it holds 4 KiB. A message's start (its record, leading lines
// and first chunk of text) and its SEEN-BY line go straight into the buffer
// where its room holds them, else piece by piece around a write of the
// buffer. Short messages fill the buffer to just under 4 KiB, each a byte
// more, and the next one's start of 7 KiB reaches the buffer's end at every
// byte from the end of its control lines into its text; then long texts
// leave the SEEN-BY line each byte less room, from 69 bytes to none. Every
// message comes out as the format lays it out.
TEST_F(ConverterFaults, MessagesAcrossTheBufferEndComeOutWhole) {
  struct Shape {
    std::size_t notes;  // NOTE lines of 100 characters
    std::size_t text;
  };
  std::vector<Shape> shapes;
  // 4 KiB and more, from wherever the buffer stands: the buffer is written
  // out at its end, and the next message begins an empty one.
  constexpr Shape EMPTIES_THE_BUFFER{0, 4200};
  for (std::size_t fill = 0; fill < 106; ++fill) {
    shapes.push_back({0, 3883 + fill});  // the buffer holds 3990 + fill bytes
    shapes.push_back({38, 3000});        // its lines end 4142 bytes in
    shapes.push_back(EMPTIES_THE_BUFFER);
  }
  for (std::size_t room = 0; room < 70; ++room) {
    shapes.push_back({0, 8116 - room});
    shapes.push_back(EMPTIES_THE_BUFFER);
  }
  const std::string note(100, 'n');
  std::string packet = type3::header(
      {.from = "Sysop@testnet#2:250/1", .to = "testnet#2:250/20", .area = "TESTAREA"});
  std::string expected = empty_packet().substr(0, 58);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const std::string text(shapes[i].text, static_cast<char>('a' + i % 26));
    const std::vector<std::string> notes(shapes[i].notes, "NOTE " + note);
    packet += type3::message({.extensions = notes, .text = text});
    expected +=
        type2::record({10, 20, 250, 250, 0, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Hello"});
    expected += "AREA: TESTAREA\r\x01MSGID: 1\r";
    for (std::size_t n = 0; n < shapes[i].notes; ++n) expected += "\x01NOTE:" + note + "\r";
    expected += text;
    expected += "\rSEEN-BY: 250/10 250/1 250/20\r";
    expected += '\0';
  }
  expected += type2::END_MARKER;
  input_ = dir_.write("in.3kt", packet);
  RunOptions options;
  options.environment = {{"PACKET_FAULT", ""}, {"PACKET_FAULT_OUTPUT", output()}};
  const ProgramRun run =
      run_program(FAULTY_TARVIK, {input_, output(), "testnet#2:250/20"}, options);
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_TRUE(read_file(output()) == expected) << "the packets differ";
}

struct FaultCase {
  const char* name;
  std::string fault;
  std::string expected_output;  // the output file
  std::string expected_progress;
  int count;
  std::string expected_report;
  int exit_status;
};

class OutputFaults : public ConverterFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OutputFaults, StopTheConversionWithTheirStatus) {
  const FaultCase& c = GetParam();
  const ProgramRun run = convert(c.fault);
  EXPECT_EQ(out_, c.expected_output) << "actual:\n"
                                     << hex_dump(out_) << "\nexpected:\n"
                                     << hex_dump(c.expected_output);
  EXPECT_EQ(run.output,
            opening() + c.expected_progress + tarvik_count_line(c.count) + c.expected_report);
  EXPECT_EQ(run.exit_status, c.exit_status);
}

// The empty packet is written once, before the file has its name; the
// messages reach the disk at the close, in one write behind the end
// marker, which one more write of a single byte then turns into the first
// message's type. A failure puts the output back as it stood after the last
// message that reached it: the empty packet, or no file when not even that
// could be written.
INSTANTIATE_TEST_SUITE_P(
    ConverterFaults, OutputFaults,
    ::testing::Values(
        FaultCase{"WriteOfTheEmptyPacket", "write:1", "", "", 0, report("Write error"), 7},
        FaultCase{"WriteOfTheMessages", "write:2", empty_packet(), "1\r2\r", 2,
                  report("Write error"), 7},
        FaultCase{"WriteThatTakesTheMessagesIn", "write:3", empty_packet(), "1\r2\r", 2,
                  report("Write error"), 7},
        // The close is checked too: the packet is complete, but the run fails.
        // (The first close is the input's, at the end of the loop.)
        FaultCase{"Close", "close:2", two_messages(), "1\r2\r", 2, report("Write error"), 7},
        // System writes that write less than asked, or are interrupted, are
        // made again for the rest.
        FaultCase{"ShortSystemWrites", "short", two_messages(), "1\r2\r", 2, "", 9},
        FaultCase{"InterruptedSystemWrites", "eintr", two_messages(), "1\r2\r", 2, "", 9}),
    table::CaseName());

// The old output could not be deleted: the new packet still replaces it
// whole, with none of its bytes left behind.
TEST_F(ConverterFaults, OutputThatCannotBeDeletedIsTakenOverWhole) {
  dir_.write("out.pkt", std::string(500, 'x'));
  const ProgramRun run = convert("unlink:1");
  EXPECT_EQ(out_, two_messages()) << hex_dump(out_);
  EXPECT_EQ(run.exit_status, 9);
}

// Something planted at the name between the delete and the create is
// neither followed nor replaced.
TEST_F(ConverterFaults, LinkPlantedBeforeTheCreateIsNotFollowed) {
  const std::string target = dir_.write("target", "untouched");
  const ProgramRun run = convert("link:" + target);
  EXPECT_TRUE(std::filesystem::is_symlink(output()));
  EXPECT_EQ(read_file(target), "untouched");
  EXPECT_EQ(run.output, opening() + "\nOpen of " + output() + " failed.\n" + tarvik_count_line(0) +
                            report("Open error", EEXIST));
  EXPECT_EQ(run.errors,
            "tarvik: " + output() + ": something else stands there now; left as it is\n");
  EXPECT_EQ(run.exit_status, 2);
}

}  // namespace

namespace {

// A packet whose conversion is brought to disk several times on its way.
std::string large_packet() {
  std::string packet = type3::header({.area = "ECHO"});
  for (int i = 0; i < 60; ++i)
    packet += type3::message({.to = "",
                              .subject = "Subject " + std::to_string(i),
                              .id = "id " + std::to_string(i),
                              .text = std::string(4000, static_cast<char>('a' + i % 26))});
  return packet;
}

class KilledConversion : public ::testing::Test {
 protected:
  ProgramRun convert(const std::string& fault) {
    RunOptions options;
    options.environment = {{"PACKET_FAULT", fault}};
    return run_program(FAULTY_TARVIK, {input_, output_, "testnet#2:250/20"}, options);
  }
  TempDir dir_;
  std::string input_ = dir_.write("in.3kt", large_packet());
  std::string output_ = dir_.path() + "/out.pkt";
};

// The output on disk is a complete type 2 packet at every instant: a
// conversion killed in the middle of any system write leaves no file (the
// first one is made before the file has its name) or the messages that
// reached the disk before, closed by the end marker.
TEST_F(KilledConversion, LeavesACompletePacketWhereverItStops) {
  ASSERT_EQ(convert("").exit_status, 9);
  const std::string complete = read_file(output_);
  ASSERT_EQ(walk_type2(complete).error, "");
  std::set<std::size_t> messages_found;
  struct Outcome {
    long nth = 0;
    int exit_status = 0;
    std::optional<std::string> killed;  // the output the kill left; none: no file
    FaultHit fault;
  };
  // The program's environment arms the cut: a kill in that write.
  const long killed_runs = fail_each_in_turn(
      FaultKind::write_cut,
      [&](const Fault& fault) {
        Outcome outcome;
        outcome.nth = fault.nth;
        outcome.exit_status = convert("kill:" + std::to_string(fault.nth)).exit_status;
        outcome.fault.hit = outcome.exit_status != 9;
        if (std::filesystem::exists(output_)) outcome.killed = read_file(output_);
        return outcome;
      },
      [&](const Outcome& outcome) {
        if (!outcome.fault.hit) return;
        ASSERT_EQ(outcome.exit_status, -SIGKILL);
        if (!outcome.killed) {
          EXPECT_EQ(outcome.nth, 1) << "only the first write comes before the name";
          return;
        }
        EXPECT_TRUE(holds_first_messages_of(*outcome.killed, complete))
            << outcome.killed->size() << " bytes";
        messages_found.insert(walk_type2(as_a_reader_finds_it(*outcome.killed)).messages.size());
      });
  // The failure-test build writes out its small buffer at the end of every
  // message of 4000 bytes: two writes a message, and the empty packet's.
  EXPECT_GE(killed_runs, 60 * 2);
  EXPECT_GE(messages_found.size(), 50u);
}

// --- a directory as the output --------------------------------------------------

// The names in the output directory of `run_into_directory`.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename());
  return names;
}

ProgramRun run_into_directory(const std::string& input, const std::string& box,
                              const std::string& fault) {
  RunOptions options;
  options.environment = {{"PACKET_FAULT", fault}, {"SOURCE_DATE_EPOCH", "1799331330"}};
  return run_program(FAULTY_TARVIK, {input, box, "testnet#2:250/20"}, options);
}

// Whatever operation fails, the directory afterwards holds the whole packet
// under its name and nothing else, after a run that ends well, or nothing
// at all, not even a hidden name.
TEST(DirectoryFaults, LeaveTheWholePacketOrNoName) {
  TempDir dir;
  const std::string input = dir.write("in.3kt", PACKET);
  const std::string box = dir.path() + "/box";
  std::filesystem::create_directory(box);
  long failed_runs = 0;
  for (const char* kind :
       {"open", "inspect", "create", "write", "truncate", "close", "sync", "unlink"})
    for (int nth = 1; nth <= 4; ++nth) {
      const std::string fault = std::string(kind) + ":" + std::to_string(nth);
      SCOPED_TRACE(fault);
      const ProgramRun run = run_into_directory(input, box, fault);
      const std::vector<std::string> names = names_in(box);
      if (run.exit_status == 9) {
        ASSERT_EQ(names, std::vector<std::string>{"6b3f9e02.pkt"});
        EXPECT_EQ(read_file(box + "/" + names[0]), two_messages());
        std::filesystem::remove(box + "/" + names[0]);
      } else {
        ++failed_runs;
        EXPECT_TRUE(run.exit_status == 2 || run.exit_status == 7) << run.exit_status;
        EXPECT_EQ(names, std::vector<std::string>{});
        EXPECT_NE(run.errors, "");
      }
    }
  // The input's open, the reservation, the writes, the syncs of the file
  // and of the directory, the link and the hidden name's removal at least.
  EXPECT_GE(failed_runs, 8);
}

// A name that a program keeping no reservation takes while the packet is
// written is never replaced: the packet takes the next free one, and
// standard error says so.
TEST(DirectoryFaults, ANameTakenMeanwhileMovesThePacketOn) {
  TempDir dir;
  const std::string input = dir.write("in.3kt", PACKET);
  const std::string box = dir.path() + "/box";
  std::filesystem::create_directory(box);
  RunOptions options;
  options.environment = {{"PACKET_FAULT", "file:"},
                         {"PACKET_FAULT_OUTPUT", box + "/6b3f9e02.pkt"},
                         {"SOURCE_DATE_EPOCH", "1799331330"}};
  const ProgramRun run = run_program(FAULTY_TARVIK, {input, box, "testnet#2:250/20"}, options);
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output,
            tarvik_banner(input, box + "/6b3f9e02.pkt") + "1\r2\r" + tarvik_count_line(2));
  EXPECT_EQ(run.errors, "tarvik: " + box + "/6b3f9e02.pkt: taken meanwhile; the packet is " + box +
                            "/6b3f9e03.pkt\n");
  EXPECT_EQ(names_in(box).size(), 2u);
  EXPECT_EQ(read_file(box + "/6b3f9e02.pkt"), "planted");
  EXPECT_EQ(read_file(box + "/6b3f9e03.pkt"), two_messages());
}

// The point of no return: once the packet's name is linked into the
// directory, a signal (here as the directory is synced, after the link)
// comes too late to interrupt the run, which ends with 9 and its count; one
// in the sync of the file, before the link, leaves no name and ends the run
// by the signal.
struct LateSignal {
  const char* name;
  std::string fault;
  int signal_number;
  bool delivered;
};

class LateSignals : public ::testing::TestWithParam<LateSignal> {};

TEST_P(LateSignals, AfterTheLinkTheRunIsASuccess) {
  const LateSignal& c = GetParam();
  TempDir dir;
  const std::string input = dir.write("in.3kt", PACKET);
  const std::string box = dir.path() + "/box";
  std::filesystem::create_directory(box);
  const ProgramRun run = run_into_directory(input, box, c.fault);
  const std::string banner = tarvik_banner(input, box + "/6b3f9e02.pkt") + "1\r2\r";
  if (c.delivered) {
    EXPECT_EQ(run.exit_status, 9);
    EXPECT_EQ(run.output, banner + tarvik_count_line(2));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(names_in(box), std::vector<std::string>{"6b3f9e02.pkt"});
    EXPECT_EQ(read_file(box + "/6b3f9e02.pkt"), two_messages());
  } else {
    EXPECT_EQ(run.exit_status, -c.signal_number);
    EXPECT_EQ(run.output, banner + tarvik_count_line(2));
    EXPECT_EQ(run.errors, "tarvik: " + box + ": " + strsignal(c.signal_number) +
                              "; no packet was left in the directory\n");
    EXPECT_EQ(names_in(box), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    DirectoryFaults, LateSignals,
    ::testing::Values(LateSignal{"TermInTheDirectorysSync", "signal:15:sync:2", SIGTERM, true},
                      LateSignal{"HangupInTheDirectorysSync", "signal:1:sync:2", SIGHUP, true},
                      LateSignal{"PipeInTheDirectorysSync", "signal:13:sync:2", SIGPIPE, true},
                      LateSignal{"TermInTheFilesSync", "signal:15:sync:1", SIGTERM, false},
                      LateSignal{"InterruptInTheFilesSync", "signal:2:sync:1", SIGINT, false}),
    table::CaseName());

// A run killed in the middle of any system write leaves no packet name:
// only the hidden name of its reservation.
TEST(DirectoryFaults, AKilledRunLeavesOnlyItsHiddenName) {
  TempDir dir;
  const std::string input = dir.write("in.3kt", large_packet());
  const std::string box = dir.path() + "/box";
  std::filesystem::create_directory(box);
  long killed = 0;
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    const ProgramRun run = run_into_directory(input, box, "kill:" + std::to_string(nth));
    const std::vector<std::string> names = names_in(box);
    if (run.exit_status == 9) {
      EXPECT_EQ(names, std::vector<std::string>{"6b3f9e02.pkt"});
      break;
    }
    ++killed;
    ASSERT_EQ(run.exit_status, -SIGKILL);
    EXPECT_EQ(names, std::vector<std::string>{".6b3f9e02.tarvik"});
    for (const std::string& name : names)
      std::filesystem::remove(std::filesystem::path(box) / name);
  }
  EXPECT_GE(killed, 60 * 2);
}

}  // namespace
