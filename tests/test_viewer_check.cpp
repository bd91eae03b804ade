// lumeno --check as a user runs it: the findings and the summary line of
// each packet named, in both forms, whole; the exit status of several
// packets together; -q; standard input; the default packet; a terminal;
// what the command line refuses. The findings themselves, rule by rule,
// are the table of test_packet_checks.cpp.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "help_texts.h"
#include "packet_files.h"
#include "run_on_terminal.h"
#include "run_program.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string LUMENO = LUMENO_PATH;

const type2::End ORIGIN{2, 250, 10, 0, "testnet"};
const type2::End DESTINATION{2, 250, 20, 0, "testnet"};

// A netmail from 250/10 to 250/20 whose text is `text`; its record begins
// at byte 58, its text at byte 105.
std::string netmail(const std::string& text) {
  return type2::packed({250, 10, 250, 20, "14 Mar 26  21:05:09", "Bob", "Alice", "Hi", text});
}

const std::string GOOD_MSGID = "\x01MSGID: 2:250/10 5f3a0c12\r";
const std::string BAD_MSGID = "\x01MSGID: 2:250/10 1\r";

const std::string CLEAN_22 = type2::fsc0045_header(ORIGIN, DESTINATION, "PW") +
                             netmail(GOOD_MSGID + "Hello.\r") + type2::END_MARKER;
const std::string CLEAN_2PLUS = type2::fsc0048_header(ORIGIN, DESTINATION, "PW") +
                                netmail(GOOD_MSGID + "Hello.\r") + type2::END_MARKER;
const std::string CLEAN_PLAIN = type2::fts0001_header(ORIGIN, DESTINATION, "PW") +
                                netmail(GOOD_MSGID + "Hello.\r") + type2::END_MARKER;
const std::string CLEAN_3 = type3::header({}) + type3::message({});
// One finding: a MSGID's serial number of one digit, at byte 105.
const std::string ONE_FINDING = type2::fsc0045_header(ORIGIN, DESTINATION, "PW") +
                                netmail(BAD_MSGID + "Hello.\r") + type2::END_MARKER;
// A packed message of type 3, which ends the reading (status 5).
const std::string DAMAGED =
    type2::fsc0045_header(ORIGIN, DESTINATION, "PW") + type2::word(3) + type2::zeros(40);

const std::string REASON_22 = "the word at byte 16 is 2, the sub-version of FSC-0045";
const std::string MSGID_LINE =
    ":105: message 1: MSGID: \"\\x01MSGID: 2:250/10 1\" has the serial number \"1\", not 8 "
    "hexadecimal digits; \"^AMSGID: origaddr serialno\", the serial number 8 hexadecimal digits "
    "(FTS-0009)\n";

std::string summary_22(const std::string& file, int findings) {
  return file + ": " + std::to_string(findings) + (findings == 1 ? " finding" : " findings") +
         " in a type 2 packet with a type 2.2 header (FSC-0045): " + REASON_22 + "\n";
}

class CheckRun : public ::testing::Test {
 protected:
  // Writes the packets, runs lumeno with `arguments` in the directory.
  ProgramRun run(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
    RunOptions in_directory = options;
    in_directory.directory = dir_.path();
    return run_program(LUMENO, arguments, in_directory);
  }
  void SetUp() override {
    dir_.write("clean22.pkt", CLEAN_22);
    dir_.write("clean2plus.pkt", CLEAN_2PLUS);
    dir_.write("plain.pkt", CLEAN_PLAIN);
    dir_.write("clean.3kt", CLEAN_3);
    dir_.write("one.pkt", ONE_FINDING);
    dir_.write("damaged.pkt", DAMAGED);
    dir_.write("text.txt", "no packet\n");
  }
  TempDir dir_;
};

// A clean packet is silent: its summary line alone, in every header form
// and both formats, and the status of success.
TEST_F(CheckRun, CleanPacketsWriteTheirSummaryLinesAlone) {
  const ProgramRun checked =
      run({"--check", "clean22.pkt", "clean2plus.pkt", "plain.pkt", "clean.3kt"});
  EXPECT_EQ(checked.exit_status, 9);
  EXPECT_EQ(checked.errors, "");
  EXPECT_EQ(checked.output,
            summary_22("clean22.pkt", 0) +
                "clean2plus.pkt: 0 findings in a type 2 packet with a type 2+ header (FSC-0048): "
                "the capability word at byte 44 claims type 2+ (bit 0) and its byte-swapped copy "
                "at byte 40 agrees (FSC-0048)\n"
                "plain.pkt: 0 findings in a type 2 packet with a plain header (FTS-0001): the word "
                "at byte 16 is not 2 (type 2.2), and the capability word at byte 44 claims no type "
                "2+ (bit 0)\n"
                "clean.3kt: 0 findings in a type 3 ASCII packet: its first line is \"3ASCII\"\n");
}

TEST_F(CheckRun, AFindingIsALineInTheCompilersFormBeforeTheSummary) {
  const ProgramRun checked = run({"--check", "one.pkt"});
  EXPECT_EQ(checked.exit_status, 10);
  EXPECT_EQ(checked.errors, "");
  EXPECT_EQ(checked.output, "one.pkt" + MSGID_LINE + summary_22("one.pkt", 1));
}

TEST_F(CheckRun, JsonGivesAnObjectPerFindingAndOneForTheSummary) {
  const ProgramRun checked = run({"--check", "--json", "one.pkt", "missing.pkt"});
  EXPECT_EQ(checked.exit_status, 2);
  EXPECT_EQ(
      checked.output,
      "{\"record\":\"finding\",\"file\":\"one.pkt\",\"byte\":105,\"message\":1,\"field\":"
      "\"MSGID\",\"rule\":\"msgid-form\",\"standard\":\"FTS-0009\",\"text\":\"\\\"\\\\x01MSGID: "
      "2:250/10 1\\\" has the serial number \\\"1\\\", not 8 hexadecimal digits; "
      "\\\"^AMSGID: origaddr serialno\\\", the serial number 8 hexadecimal digits\"}\n"
      "{\"record\":\"checked\",\"file\":\"one.pkt\",\"format\":\"type 2\",\"header\":"
      "\"2.2\",\"reason\":\"" +
          REASON_22 +
          "\",\"findings\":1,\"status\":9}\n"
          "{\"record\":\"checked\",\"file\":\"missing.pkt\",\"format\":null,\"header\":null,"
          "\"reason\":null,\"findings\":0,\"status\":2}\n");
  // Each line is one object that a strict parser reads.
  std::istringstream lines(checked.output);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

// The exit status of several packets: the first damage stands before the
// findings, the findings before success.
struct StatusCase {
  std::string name;
  std::vector<std::string> packets;
  int status;
};

class CheckStatuses : public CheckRun, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CheckStatuses, CombineAsDocumented) {
  std::vector<std::string> arguments = {"--check"};
  arguments.insert(arguments.end(), GetParam().packets.begin(), GetParam().packets.end());
  EXPECT_EQ(run(arguments).exit_status, GetParam().status);
  // -q leaves the status alone, and standard output empty.
  arguments.push_back("-q");
  const ProgramRun quiet = run(arguments);
  EXPECT_EQ(quiet.exit_status, GetParam().status);
  EXPECT_EQ(quiet.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, CheckStatuses,
    ::testing::Values(StatusCase{"OneClean", {"clean22.pkt"}, 9},
                      StatusCase{"AllClean", {"clean22.pkt", "clean.3kt"}, 9},
                      StatusCase{"OneWithAFinding", {"one.pkt"}, 10},
                      StatusCase{"AFindingAmongCleanOnes", {"clean22.pkt", "one.pkt"}, 10},
                      StatusCase{"AMissingPacketBehindAFinding", {"one.pkt", "missing.pkt"}, 2},
                      StatusCase{"TheFirstDamageCounts", {"text.txt", "missing.pkt"}, 6},
                      StatusCase{"ADamagedRecord", {"damaged.pkt", "one.pkt"}, 5}),
    table::CaseName());

// What cannot be read is said on standard error as always, and its
// summary line says so too; -q keeps the failure.
TEST_F(CheckRun, PacketsThatCannotBeReadAreNotChecked) {
  const ProgramRun checked = run({"--check", "missing.pkt", "text.txt", "damaged.pkt"});
  EXPECT_EQ(checked.exit_status, 2);
  EXPECT_EQ(checked.output,
            "missing.pkt: not checked: Open error (status 2)\n"
            "text.txt: not checked: Not a type 3 ASCII pkt (status 6)\n"
            "damaged.pkt:58: message 1: message type: the type word is 3; each packed message "
            "begins with the type word 2 (FTS-0001)\n"
            "damaged.pkt: 1 finding in a type 2 packet with a type 2.2 header (FSC-0045): " +
                REASON_22 + "; reading stopped: Bad msg header (status 5)\n");
  EXPECT_EQ(checked.errors,
            "lumeno: missing.pkt: No such file or directory\n"
            "lumeno: text.txt: not a type 3 ASCII packet: its first line is not \"3ASCII\"\n"
            "lumeno: damaged.pkt: message 1 at byte 58: damaged packed message: its type is 3, "
            "not 2\n");
  const ProgramRun quiet = run({"-q", "--check", "missing.pkt"});
  EXPECT_EQ(quiet.output, "");
  EXPECT_EQ(quiet.errors, "lumeno: missing.pkt: No such file or directory\n");
}

// The warnings that the listing gives of a packet are findings here, not
// lines on standard error.
TEST_F(CheckRun, TheReadersWarningsAreFindings) {
  const std::string packet =
      type3::header({}) + type3::message({.date = ""}) + type3::message({}) + "\rbehind";
  dir_.write("warned.3kt", packet);
  const ProgramRun listed = run({"warned.3kt"});
  EXPECT_NE(listed.errors, "");
  const ProgramRun checked = run({"--check", "warned.3kt"});
  EXPECT_EQ(checked.exit_status, 10);
  EXPECT_EQ(checked.errors, "");
  const std::size_t at = type3::header({}).size();
  const std::size_t end = packet.size() - 7;
  EXPECT_EQ(checked.output,
            "warned.3kt:" + std::to_string(at) +
                ": message 1: message header: damaged header skipped: its Date line is empty; a "
                "message header has its seven lines, From, Date and ID not empty, each line of "
                "at most 255 characters and its additional lines within 1 MiB (type 3 ASCII "
                "packet)\n"
                "warned.3kt:" +
                std::to_string(end) + ": packet end: the packet ends at byte " +
                std::to_string(end) +
                ", where an empty line stands in the place of a message's From line; the 6 bytes "
                "behind it are not read; the empty line that ends a packet is the last thing in "
                "its file (type 3 ASCII packet)\n"
                "warned.3kt: 2 findings in a type 3 ASCII packet: its first line is \"3ASCII\"\n");
}

TEST_F(CheckRun, StandardInputIsNamedDash) {
  RunOptions options;
  options.standard_input = ONE_FINDING;
  const ProgramRun checked = run({"--check", "-"}, options);
  EXPECT_EQ(checked.exit_status, 10);
  EXPECT_EQ(checked.output, "-" + MSGID_LINE + summary_22("-", 1));
}

TEST_F(CheckRun, WithoutAPacketTheDefaultOneIsChecked) {
  dir_.write("SAMPLE.3KT", CLEAN_3);
  const ProgramRun checked = run({"--check"});
  EXPECT_EQ(checked.exit_status, 9);
  EXPECT_EQ(checked.output,
            "SAMPLE.3KT: 0 findings in a type 3 ASCII packet: its first line is \"3ASCII\"\n");
}

// Without --check the second packet is ignored, with a warning; with it,
// every argument is a packet, and none is ignored.
TEST_F(CheckRun, EveryArgumentIsAPacket) {
  const ProgramRun listed = run({"clean22.pkt", "one.pkt"});
  EXPECT_EQ(listed.errors, "lumeno: one.pkt: extra argument ignored\n");
  const ProgramRun checked = run({"clean22.pkt", "one.pkt", "--check"});
  EXPECT_EQ(checked.errors, "");
  EXPECT_EQ(checked.output,
            summary_22("clean22.pkt", 0) + "one.pkt" + MSGID_LINE + summary_22("one.pkt", 1));
}

TEST_F(CheckRun, SummaryIsAUsageFailure) {
  const ProgramRun checked = run({"--check", "-s", "one.pkt"});
  EXPECT_EQ(checked.exit_status, 255);
  EXPECT_EQ(checked.output, "");
  EXPECT_EQ(checked.errors, "lumeno: --summary: not with --check\n" + LUMENO_USAGE);
}

// On a terminal the file's name is shown in the visible form; the
// findings' texts are printable ASCII in any case.
TEST_F(CheckRun, ANameOnATerminalIsShownVisibly) {
  const std::string name = "e\x1B]0;x\x07.pkt";
  dir_.write(name, ONE_FINDING);
  const TerminalRun shown = run_on_terminal(LUMENO, {"--check", name}, dir_.path(),
                                            {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
  if (!shown.started) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(shown.exit_status, 10);
  const std::string visible = "e^[]0;x^G.pkt";
  EXPECT_EQ(shown.output, visible + MSGID_LINE + summary_22(visible, 1));
}

}  // namespace
