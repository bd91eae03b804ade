// lumeno --summary: whole outputs of small packets, one line per message
// cut to 80 columns, then the count line.
#include <gtest/gtest.h>

#include <string>

#include "packet_files.h"
#include "run_on_terminal.h"
#include "run_program.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string LUMENO = LUMENO_PATH;

std::string count_line(int count) {
  return "\n\n\n ** \"Processed\" " + std::to_string(count) + " msgs\n";
}

struct SummaryCase {
  const char* name;
  std::string packet;
  int exit_status;
  std::string output;
};

// Columns: number (5, right), date (10), From (12), To (12), area (10),
// subject (17), text size (8, right), a blank between each two.
const SummaryCase CASES[] = {
    {"Type3",
     type3::header({}) + type3::message({}) +
         type3::message({.from = "Carol Longname-Smith@testnet#2:250/11",
                         .to = "",
                         .subject = "A subject longer than its column",
                         .date = "2026122010",
                         .area = "LONGAREANAME",
                         .text = std::string(100000, 'x')}) +
         type3::message({.to = "Dave@testnet#2:250/12", .area = "GENERAL", .text = ""}),
     9,
     "    1 1990/01/05 Alice        Bob          netmail    Hello                    3\n"
     "    2 2026/12/20 Carol Longna All          LONGAREANA A subject longer    100000\n"
     "    3 1990/01/05 Alice        Dave         GENERAL    Hello                    0\n" +
         count_line(3)},
    {"Type2",
     type2::fsc0045_header({2, 250, 10, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) +
         type2::packed({250, 10, 250, 20, "05 Jan 90  08:30:15", "Bob", "Alice@Home", "Hello",
                        "\x01MSGID: 2:250/10 1\rHi Bob\r"}) +
         type2::packed(
             {250, 10, 250, 20, "garbage", "All", "Carol", "Echo", "AREA:TESTECHO\rText\r"}) +
         type2::END_MARKER,
     9,
     "    1 1990/01/05 Alice@Home   Bob          netmail    Hello                    7\n"
     "    2 garbage    Carol        All          TESTECHO   Echo                     5\n" +
         count_line(2)},
    // A damaged packet ends as the listing ends: the count and the report.
    {"Damaged", lines("3ASCII", "a@b#1:2/3", "b#1:2/4", ""), 4,
     count_line(0) + "\nERROR: Bad pkt header (errno = 0)\n"},
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, WritesALinePerMessageAndTheCountLine) {
  const SummaryCase& c = GetParam();
  TempDir dir;
  dir.write("p", c.packet);
  RunOptions options;
  options.directory = dir.path();
  for (const char* option : {"-s", "--summary"}) {
    const ProgramRun run = run_program(LUMENO, {"-q", option, "p"}, options);
    EXPECT_EQ(run.exit_status, c.exit_status) << option;
    EXPECT_EQ(run.output, c.output) << option;
  }
}

INSTANTIATE_TEST_SUITE_P(Packets, Summary, ::testing::ValuesIn(CASES), table::CaseName());

// Of --json and --summary, the last counts.
TEST(SummaryOption, TheLastOfJsonAndSummaryCounts) {
  TempDir dir;
  dir.write("p", type3::header({}) + type3::message({}));
  RunOptions options;
  options.directory = dir.path();
  const std::string line =
      "    1 1990/01/05 Alice        Bob          netmail    Hello                    3\n";
  EXPECT_EQ(run_program(LUMENO, {"--json", "-s", "p"}, options).output, line + count_line(1));
  EXPECT_EQ(run_program(LUMENO, {"-s", "--json", "p"}, options).output.rfind("{\"record\":", 0),
            0U);
}

// On a terminal the summary is shown in the visible form of the listing,
// ESC as ^[ and the C1 control U+009B as \xC2\x9B, and its columns are cut
// by the columns of that form (the subject's 14 of 17 here); -v does the
// same into a file; --raw writes the bytes as they are, the columns cut by
// bytes (6 of 17).
TEST(SummaryOption, IsShownVisiblyOnATerminal) {
  TempDir dir;
  dir.write("p", type3::header({}) + type3::message({.subject = "a\x1b[2J\xc2\x9b"}));
  const std::string raw = "    1 1990/01/05 Alice        Bob          netmail    a\x1b[2J\xc2\x9b" +
                          std::string(10 + 1 + 7, ' ') + "3\n" + count_line(1);
  const std::string visible =
      "    1 1990/01/05 Alice        Bob          netmail    a^[[2J\\xC2\\x9B" +
      std::string(3 + 1 + 7, ' ') + "3\n" + count_line(1);
  const std::vector<std::pair<std::string, std::string>> locale = {{"LC_ALL", "C.UTF-8"}};
  const TerminalRun run = run_on_terminal(LUMENO, {"-s", "p"}, dir.path(), locale);
  if (!run.started) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output, visible);
  EXPECT_EQ(run_on_terminal(LUMENO, {"--raw", "-s", "p"}, dir.path(), locale).output, raw);
  RunOptions options;
  options.directory = dir.path();
  options.environment = locale;
  EXPECT_EQ(run_program(LUMENO, {"-s", "p"}, options).output, raw);
  EXPECT_EQ(run_program(LUMENO, {"-v", "-s", "p"}, options).output, visible);
}

// With --decode, and on a terminal, the names and the subject of a message
// that names its character set are decoded and cut by the columns that
// their characters take: CP866's "Привет" (8F E0 A8 A2 A5 E2) in six, and of
// seven characters of two columns each the six that fill the From column.
TEST(SummaryOption, DecodesNamesAndSubjectByColumns) {
  TempDir dir;
  const std::string wide =
      "\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97\xe5\xbe\x88"
      "\xe9\x95\xbf\xe7\x9a\x84";  // 中文名字很长的
  dir.write(
      "p",
      type3::header({}) +
          type3::message({.subject = "\x8f\xe0\xa8\xa2\xa5\xe2", .extensions = {"CHRS CP866 2"}}) +
          type3::message({.from = wide + "@testnet#2:250/10", .extensions = {"CHRS UTF-8 4"}}));
  const std::string decoded =
      "    1 1990/01/05 Alice        Bob          netmail    "
      "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82" +
      std::string(11 + 1 + 7, ' ') + "3\n" + "    2 1990/01/05 " + wide.substr(0, 18) +
      " Bob          netmail    Hello" + std::string(12 + 1 + 7, ' ') + "3\n" + count_line(2);
  const std::vector<std::pair<std::string, std::string>> locale = {{"LC_ALL", "C.UTF-8"}};
  RunOptions options;
  options.directory = dir.path();
  options.environment = locale;
  EXPECT_EQ(run_program(LUMENO, {"--decode", "-s", "p"}, options).output, decoded);
  const TerminalRun run = run_on_terminal(LUMENO, {"-s", "p"}, dir.path(), locale);
  if (!run.started) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_EQ(run.output, decoded);
}

}  // namespace
