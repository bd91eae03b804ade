// The converter under failures that only a test build of its host-file
// layer can bring about: failed positioning and writes, a failed close, a
// delete that leaves the old file, and a link planted between delete and
// create.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include "packet_files.h"
#include "test_converter_support.h"

namespace {

const std::string FAULTY_TARVIK = TARVIK_FAULTY_PATH;

// Table cases show as their names in test listings.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const std::string MESSAGE = lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hello",
                                  "19900105083000", "", "1", "", "") +
                            "Hi\r" + '\0';
const std::string PACKET =
    lines("3ASCII", "Sysop@testnet#2:250/1", "testnet#2:250/20", "Test 1.0", "", "", "") + MESSAGE +
    MESSAGE;

// The type 2 packet of PACKET and of its beginnings, laid out by hand.
std::string empty_packet() {
  return packet_header({2, 250, 1, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) + TEXT_END_AND_MARKER;
}
std::string message_bytes() {
  return packed_message({10, 20, 250, 250, 0, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Hello"}) +
         "\x01MSGID: 1\rHi\r";
}
std::string one_message() {
  return empty_packet().substr(0, 58) + message_bytes() + TEXT_END_AND_MARKER;
}
std::string two_messages() {
  return empty_packet().substr(0, 58) + message_bytes() + '\0' + message_bytes() +
         TEXT_END_AND_MARKER;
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

// The header writer writes twice (the header, the three zero bytes), then
// finds its position and steps back; the writer of a message with a short
// text writes once (its record, the leading lines, the text and the zero
// bytes, gathered). A failure
// puts the output back as it stood at the end of the last hook that
// completed, and that reaches the disk at the close: a failure inside the
// header writer leaves an empty file.
INSTANTIATE_TEST_SUITE_P(
    ConverterFaults, OutputFaults,
    ::testing::Values(
        FaultCase{"PositionAfterTheHeader", "tell:1", "", "", 0, report("Seek error"), 8},
        FaultCase{"StepBackAfterTheHeader", "seek:1", "", "", 0, report("Seek error"), 8},
        FaultCase{"WriteOfTheHeader", "write:1", "", "", 0, report("Write error"), 7},
        FaultCase{"WriteOfTheFirstRecord", "write:3", empty_packet(), "", 1, report("Write error"),
                  7},
        FaultCase{"WriteOfTheSecondRecord", "write:4", one_message(), "1\r", 2,
                  report("Write error"), 7},
        FaultCase{"CommitAfterTheHeader", "commit:1", "", "", 0, report("Write error"), 7},
        // The close is checked too: the packet is complete, but the run fails.
        // (The first close is the input's, at the end of the loop.)
        FaultCase{"Close", "close:2", two_messages(), "1\r2\r", 2, report("Write error"), 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The old output could not be deleted: the new packet still replaces it
// whole, with none of its bytes left behind.
TEST_F(ConverterFaults, OutputThatCannotBeDeletedIsTruncated) {
  dir_.write("out.pkt", std::string(500, 'x'));
  const ProgramRun run = convert("remove");
  EXPECT_EQ(out_, two_messages()) << hex_dump(out_);
  EXPECT_EQ(run.exit_status, 9);
}

TEST_F(ConverterFaults, LinkPlantedBeforeTheCreateIsNotFollowed) {
  const std::string target = dir_.write("target", "untouched");
  const ProgramRun run = convert("link:" + target);
  EXPECT_TRUE(std::filesystem::is_symlink(output()));
  EXPECT_EQ(read_file(target), "untouched");
  EXPECT_EQ(run.output, opening() + "\nOpen of " + output() + " failed.\n" + tarvik_count_line(0) +
                            report("Open error", ELOOP));
  EXPECT_EQ(run.exit_status, 2);
}

}  // namespace

namespace {

// A packet whose conversion is brought to disk several times on its way.
std::string large_packet() {
  std::string packet =
      lines("3ASCII", "Sysop@testnet#2:250/1", "testnet#2:250/20", "Test 1.0", "", "ECHO", "");
  for (int i = 0; i < 60; ++i)
    packet += lines("Alice@testnet#2:250/10", "", "Subject " + std::to_string(i), "19900105083000",
                    "", "id " + std::to_string(i), "", "") +
              std::string(4000, static_cast<char>('a' + i % 26)) + '\0';
  return packet;
}

// Whether `bytes` is a complete type 2 packet: the header, packed messages
// (fixed fields, date, three texts of at most 36, 36 and 72 bytes with their
// NULs, the message text with its NUL) and the end marker, with nothing
// behind it but the surplus zero of a packet without messages.
bool is_complete_packet(const std::string& bytes) {
  std::size_t at = 58;
  if (bytes.size() < at + 2) return false;
  const auto text_end = [&](std::size_t from, std::size_t limit) {
    const std::size_t nul = bytes.find('\0', from);
    return nul == std::string::npos || nul - from >= limit ? std::string::npos : nul + 1;
  };
  while (bytes.compare(at, 2, "\x02\x00", 2) == 0) {
    at += 34;
    for (const std::size_t limit : {36u, 36u, 72u, 0xFFFFFFFFu}) {
      at = at <= bytes.size() ? text_end(at, limit) : std::string::npos;
      if (at == std::string::npos) return false;
    }
  }
  if (bytes.compare(at, 2, std::string(2, '\0')) != 0) return false;
  return bytes.size() == at + 2 || (at == 58 && bytes.size() == 61 && bytes[60] == '\0');
}

// Whether `killed` is what the conversion to `complete` leaves on disk at
// the end of some hook: nothing at all, or a complete packet whose bytes
// before its last text's NUL begin `complete`.
bool is_state_after_a_hook(const std::string& killed, const std::string& complete) {
  if (killed.empty()) return true;
  if (!is_complete_packet(killed)) return false;
  const std::size_t kept = killed.size() == 61 ? 58 : killed.size() - 3;
  return killed.compare(0, kept, complete, 0, kept) == 0;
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

// The output on disk is a complete type 2 packet at every moment: a
// conversion killed in the middle of any write leaves the messages that
// reached the disk before, closed by the end marker.
TEST_F(KilledConversion, LeavesACompletePacketWhereverItStops) {
  ASSERT_EQ(convert("").exit_status, 9);
  const std::string complete = read_file(output_);
  ASSERT_TRUE(is_complete_packet(complete));
  // The failure-test build flushes at 64 KiB.
  ASSERT_GT(complete.size(), 3u * 64 * 1024) << "the conversion is flushed several times";
  std::size_t flushed_states = 0;
  std::size_t killed_runs = 0;
  std::string previous;
  // Every third write, until the conversion has no such write left.
  for (int nth = 1;; nth += 3) {
    const ProgramRun run = convert("kill:" + std::to_string(nth));
    if (run.exit_status == 9) break;
    ASSERT_EQ(run.exit_status, -SIGKILL) << "write " << nth;
    ++killed_runs;
    const std::string killed = read_file(output_);
    EXPECT_TRUE(is_state_after_a_hook(killed, complete))
        << "write " << nth << ": " << killed.size() << " bytes";
    if (killed != previous) ++flushed_states;
    previous = killed;
  }
  // Two writes for the header, four a message: its record and lines, its
  // long text, the zero bytes, and its SEEN-BY line with the zero bytes.
  EXPECT_EQ(killed_runs, (2 + 60u * 4 + 2) / 3);
  EXPECT_GE(flushed_states, 3u);
}

}  // namespace
