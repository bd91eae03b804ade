// Bad packets given to lumeno: each ends with its status and its listing on
// standard output, and says on standard error what went wrong, where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_texts.h"
#include "packet_files.h"
#include "run_program.h"
#include "test_cases.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string NUL(1, '\0');
const std::string HEADER = lines("3ASCII", "F", "T", "C", "", "", "");
const std::string HEADER_LISTING = "\n\n ** Packet \"p.3kt\":\nFrom: F\nTo:  T\nCreator: C\n";

// A good message of the smallest kind: 23 header bytes and the text "t".
const std::string GOOD = lines("A", "", "", "19900105083000", "", "i", "", "") + "t" + NUL;

std::string good_listing(int number) {
  return "\n\n ** Message #" + std::to_string(number) +
         ":\n\nFrom: A\nNo To, no Area; damaged msg\nDate: 1990/01/05 08:30:00\n**Netmail"
         "\nID:   i\n\nt\n";
}

std::string count_line(int count) {
  return "\n\n\n ** \"Processed\" " + std::to_string(count) + " msgs\n";
}

std::string report(const std::string& text, int error_number = 0) {
  return "\nERROR: " + text + " (errno = " + std::to_string(error_number) + ")\n";
}

const std::string PREFIX = "lumeno: p.3kt: ";

// Offsets in the packets below: the first message header stands behind
// HEADER, the second behind GOOD.
const std::string FIRST = std::to_string(HEADER.size());
const std::string SECOND = std::to_string(HEADER.size() + GOOD.size());

// A message whose Date line is empty: damaged.
const std::string NO_DATE = lines("B", "", "", "", "", "i", "", "") + "t" + NUL;

struct BadPacket {
  const char* name;
  std::string bytes;
  std::vector<std::string> options;
  int status;
  std::string output;  // the whole standard output
  std::string errors;  // the whole standard error
};

class BadPackets : public ::testing::TestWithParam<BadPacket> {};

TEST_P(BadPackets, ReportOnStandardError) {
  const BadPacket& packet = GetParam();
  TempDir dir;
  dir.write("p.3kt", packet.bytes);
  std::vector<std::string> arguments = packet.options;
  arguments.push_back("p.3kt");
  const ProgramRun run = run_program(LUMENO_PATH, arguments, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, packet.status);
  EXPECT_EQ(run.output, packet.output) << hex_dump(run.output);
  EXPECT_EQ(run.errors, packet.errors);
}

// 16 damaged messages in a row: each is reported, then the stop.
BadPacket sixteen_damaged() {
  BadPacket packet{"SixteenDamagedInARow",
                   HEADER,
                   {},
                   5,
                   HEADER_LISTING + count_line(0) + report("Bad msg header"),
                   ""};
  std::size_t offset = HEADER.size();
  for (int i = 1; i <= 16; ++i) {
    packet.bytes += NO_DATE;
    packet.errors += PREFIX + "message " + std::to_string(i) + " at byte " +
                     std::to_string(offset) + ": damaged header skipped: its Date line is empty\n";
    offset += NO_DATE.size();
  }
  packet.bytes += GOOD;
  packet.errors += PREFIX + "16 damaged message headers in a row: processing stops at byte " +
                   std::to_string(offset) + "\n";
  return packet;
}

// The additional lines of a header past 1 MiB: lines of 255 characters,
// each held with its element.
std::string many_additional_lines() {
  std::string bytes;
  for (int i = 0; i < 4200; ++i) bytes += lines("N" + std::string(254, 'v'));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Packets, BadPackets,
    ::testing::Values(
        BadPacket{"EmptyFile",
                  "",
                  {},
                  6,
                  count_line(0) + report("Not a type 3 ASCII pkt"),
                  PREFIX + "not a type 3 ASCII packet: the file is empty\n"},
        BadPacket{"OtherFile",
                  "hello\r",
                  {},
                  6,
                  count_line(0) + report("Not a type 3 ASCII pkt"),
                  PREFIX + "not a type 3 ASCII packet: its first line is not \"3ASCII\"\n"},
        BadPacket{"LineFeedLineEnds",
                  "3ASCII\nF\nT\nC\n\n\n\n",
                  {},
                  6,
                  count_line(0) + report("Not a type 3 ASCII pkt"),
                  PREFIX + "not a type 3 ASCII packet: its lines end with LF where CR is wanted\n"},
        BadPacket{"ByteOrderMark",
                  "\xEF\xBB\xBF" + HEADER,
                  {},
                  6,
                  count_line(0) + report("Not a type 3 ASCII pkt"),
                  PREFIX + "not a type 3 ASCII packet: a UTF-8 byte order mark stands before "
                           "\"3ASCII\"\n"},
        BadPacket{"ByteOrderMarkAndCrLf",
                  "\xEF\xBB\xBF"
                  "3ASCII\r\nF\r\nT\r\nC\r\n\r\n\r\n",
                  {},
                  6,
                  count_line(0) + report("Not a type 3 ASCII pkt"),
                  PREFIX + "not a type 3 ASCII packet: a UTF-8 byte order mark stands before "
                           "\"3ASCII\", and its lines end with CR LF where CR alone is wanted\n"},
        // A type 2 packet is listed (test_type2_listing.cpp has it, and
        // tarvik's hint for it).
        // Passes the signature; the conversion follows the format, each LF
        // the first character of a line, and one warning says so.
        BadPacket{"CrLfLineEnds",
                  "3ASCII\r\nF\r\nT\r\nC\r\n\r\n\r\n\r\n",
                  {},
                  9,
                  "\n\n ** Packet \"p.3kt\":\nFrom: \nF\nArea: \n\nTo:  \nT\nCreator: \nC\n"
                  "Password: ********\n\n\n\n\n" +
                      count_line(0),
                  PREFIX + "header lines end with CR LF, the first at byte 0: each LF is read as "
                           "the first character of the line behind it\n"},
        BadPacket{"EmptyCreator",
                  lines("3ASCII", "F", "T", "", "", ""),
                  {},
                  4,
                  count_line(0) + report("Bad pkt header"),
                  PREFIX + "bad packet header: its Creator line is empty\n"},
        BadPacket{"NeitherToNorArea",
                  lines("3ASCII", "F", "", "C", "", ""),
                  {},
                  4,
                  count_line(0) + report("Bad pkt header"),
                  PREFIX + "bad packet header: its To line and its Area line are both empty\n"},
        BadPacket{"ShortPacketHeader",
                  lines("3ASCII", "F", "T", "C"),
                  {},
                  4,
                  count_line(0) + report("Bad pkt header"),
                  PREFIX + "bad packet header: its Password line is missing: the file ends "
                           "before it\n"},
        // A line longer than 255 characters damages the header by itself.
        BadPacket{"PacketFromOf300Characters",
                  lines("3ASCII", std::string(300, 'f'), "", "T", "", ""),
                  {},
                  4,
                  count_line(0) + report("Bad pkt header"),
                  PREFIX + "bad packet header: its From line is longer than 255 characters: "
                           "300\n"},
        BadPacket{"PacketHeaderPast1MiB",
                  lines("3ASCII", "F", "T", "C", "", "") + many_additional_lines() + "\r",
                  {},
                  4,
                  count_line(0) + report("Bad pkt header"),
                  PREFIX + "bad packet header: its additional lines take more than 1048576 "
                           "bytes\n"},
        BadPacket{"EmptyDateBetweenGoodOnes",
                  HEADER + GOOD + NO_DATE + GOOD,
                  {},
                  9,
                  HEADER_LISTING + good_listing(1) + good_listing(2) + count_line(2),
                  PREFIX + "message 2 at byte " + SECOND +
                      ": damaged header skipped: its Date line is "
                      "empty\n"},
        BadPacket{"QuietLeavesOutTheWarnings",
                  HEADER + GOOD + NO_DATE + GOOD,
                  {"-q"},
                  9,
                  HEADER_LISTING + good_listing(1) + good_listing(2) + count_line(2),
                  ""},
        // The warning names the long line, which damaged the header first.
        BadPacket{"SubjectOf300Characters",
                  HEADER +
                      lines("B", "", std::string(300, 's'), "19900105083000", "", "i", "", "") +
                      "t" + NUL + GOOD,
                  {},
                  9,
                  HEADER_LISTING + good_listing(1) + count_line(1),
                  PREFIX + "message 1 at byte " + FIRST +
                      ": damaged header skipped: its Subject line is "
                      "longer than 255 characters: 300\n"},
        BadPacket{"MessageHeaderPast1MiB",
                  HEADER + lines("B", "", "", "19900105083000", "", "i", "") +
                      many_additional_lines() + "\r" + "t" + NUL + GOOD,
                  {},
                  9,
                  HEADER_LISTING + good_listing(1) + count_line(1),
                  PREFIX + "message 1 at byte " + FIRST +
                      ": damaged header skipped: its additional lines "
                      "take more than 1048576 bytes\n"},
        BadPacket{"DamagedAtTheEndOfTheFile",
                  HEADER + GOOD + lines("B", "", "", "1990"),
                  {},
                  9,
                  HEADER_LISTING + good_listing(1) + count_line(1),
                  PREFIX + "message 2 at byte " + SECOND +
                      ": damaged header at the end of the file: its "
                      "Area line is missing: the file ends before it\n"},
        // An empty From line ends the packet: what follows is not read.
        BadPacket{"EmptyFromLine",
                  HEADER + GOOD + "\r" + GOOD,
                  {},
                  9,
                  HEADER_LISTING + good_listing(1) + count_line(1),
                  PREFIX + "the packet ends at byte " + SECOND +
                      ", where an empty line stands in "
                      "the place of a message's From line; the " +
                      std::to_string(GOOD.size()) + " bytes behind it are not read\n"},
        BadPacket{"NulPadding",
                  HEADER + GOOD + std::string(100, '\0'),
                  {},
                  9,
                  HEADER_LISTING + good_listing(1) + count_line(1),
                  PREFIX + "the packet ends at byte " + SECOND +
                      ", where an empty line stands in "
                      "the place of a message's From line; the 99 bytes behind it are not "
                      "read\n"},
        BadPacket{"EndOfFileAfterTheLastMessage",
                  HEADER + GOOD + "\r",
                  {},
                  9,
                  HEADER_LISTING + good_listing(1) + count_line(1),
                  ""},
        sixteen_damaged()),
    table::CaseName());

TEST(Diagnostics, MissingFileIsNamedWithTheReason) {
  TempDir dir;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"missing.3kt"}, std::vector<std::string>{"-q", "missing.3kt"}}) {
    const ProgramRun run = run_program(LUMENO_PATH, arguments, {.directory = dir.path()});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, count_line(0) + report("Open error", 2));
    EXPECT_EQ(run.errors, "lumeno: missing.3kt: No such file or directory\n");
  }
  // Without an argument: the default name.
  const ProgramRun run = run_program(LUMENO_PATH, {}, {.directory = dir.path()});
  EXPECT_EQ(run.errors, "lumeno: SAMPLE.3KT: No such file or directory\n");
}

TEST(Diagnostics, DirectoryIsNamedWithTheReason) {
  TempDir dir;
  const ProgramRun run = run_program(LUMENO_PATH, {"."}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "lumeno: .: Is a directory\n");
}

// --- the command line ----------------------------------------------------

TEST(CommandLine, HelpAndVersion) {
  TempDir dir;
  ProgramRun run = run_program(LUMENO_PATH, {"--help"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, LUMENO_HELP);
  EXPECT_EQ(run.errors, "");
  run = run_program(LUMENO_PATH, {"-q", "--version", "p.3kt"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, LUMENO_VERSION);
}

// The first line to end with CR LF is named by its offset wherever it
// stands: here deep in a long header, where the reader looks at the file
// anew behind the lines before it. Each packet moves the line on by a few
// bytes across the place where that happens (about 3,840 bytes into a
// header).
TEST(CrLfLineEnds, TheFirstIsNamedWhereverItStands) {
  // Two messages' fixed lines, 15 additional lines of 255 characters.
  std::string front = HEADER;
  front += GOOD;
  front += lines("A", "", "", "19900105083000", "", "i", "");
  for (int i = 0; i < 15; ++i) front += lines(std::string("N").append(254, 'v'));
  for (std::size_t pad = 1; pad <= 255; pad += 3) {
    SCOPED_TRACE("padding line of " + std::to_string(pad) + " characters");
    std::string before = front;
    before += lines(std::string("P").append(pad - 1, 'p'));
    std::string bytes = before;
    bytes += "Q q\r\nR r\r\rt";
    bytes += NUL;
    TempDir dir;
    dir.write("p.3kt", bytes);
    const ProgramRun run = run_program(LUMENO_PATH, {"p.3kt"}, {.directory = dir.path()});
    EXPECT_EQ(run.exit_status, 9);
    EXPECT_EQ(run.errors, PREFIX + "header lines end with CR LF, the first at byte " +
                              std::to_string(before.size()) +
                              ": each LF is read as the first character of the line behind it\n");
  }
}

// An unknown option, a value missing or empty: the usage on standard
// error, and nothing read.
TEST(CommandLine, UsageFailures) {
  TempDir dir;
  dir.write("p.3kt", HEADER);
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{"-x", "p.3kt"}, "lumeno: -x: unknown option\n"},
      {{"p.3kt", "-x"}, "lumeno: -x: unknown option\n"},
      {{"-qx", "p.3kt"}, "lumeno: -qx: unknown option\n"},
      {{"--js", "p.3kt"}, "lumeno: --js: unknown option\n"},
      {{"p.3kt", "--charset"}, "lumeno: --charset: missing value\n"},
      {{"--charset=", "p.3kt"}, "lumeno: --charset: empty value\n"},
      {{"--charset", "", "p.3kt"}, "lumeno: --charset: empty value\n"},
      {{"--charset", "--json", "p.3kt"}, "lumeno: --json: unknown character set\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    const ProgramRun run = run_program(LUMENO_PATH, c.arguments, {.directory = dir.path()});
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.errors + LUMENO_USAGE);
  }
}

// Options stand anywhere before "--", in front of the packet's name or
// behind it, also where POSIXLY_CORRECT is set; after "--" a name that
// begins with "-" is a file.
TEST(CommandLine, OptionsStandAnywhereBeforeDoubleDash) {
  TempDir dir;
  dir.write("--help", HEADER);
  ProgramRun run = run_program(LUMENO_PATH, {"--", "--help"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output,
            "\n\n ** Packet \"--help\":\nFrom: F\nTo:  T\nCreator: C\n" + count_line(0));
  dir.write("p.3kt", type3::header({}) + type3::message({}));
  for (const bool posixly_correct : {false, true}) {
    SCOPED_TRACE(posixly_correct ? "POSIXLY_CORRECT=1" : "POSIXLY_CORRECT unset");
    RunOptions options{.directory = dir.path()};
    if (posixly_correct)
      options.environment = {{"POSIXLY_CORRECT", "1"}};
    else
      options.removed_environment = {"POSIXLY_CORRECT"};
    run = run_program(LUMENO_PATH, {"p.3kt", "--version"}, options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, LUMENO_VERSION);
    run = run_program(LUMENO_PATH, {"p.3kt", "-h"}, options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, LUMENO_HELP);
    const std::string summary =
        "    1 1990/01/05 Alice        Bob          netmail    Hello                    3\n" +
        count_line(1);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"p.3kt", "-s"},
                                                      {"-s", "p.3kt"},
                                                      {"p.3kt", "-qs"},
                                                      {"-q", "p.3kt", "--summary"}}) {
      run = run_program(LUMENO_PATH, arguments, options);
      EXPECT_EQ(run.exit_status, 9);
      EXPECT_EQ(run.output, summary);
      EXPECT_EQ(run.errors, "");
    }
  }
}

// A second argument is ignored, but not in silence: a warning names it,
// and each further one, unless -q leaves warnings out.
TEST(CommandLine, ArgumentsAfterThePacketAreNamedAndIgnored) {
  TempDir dir;
  dir.write("p.3kt", HEADER);
  ProgramRun run =
      run_program(LUMENO_PATH, {"p.3kt", "other.3kt", "-", "--", "-v"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output, HEADER_LISTING + count_line(0));
  EXPECT_EQ(run.errors,
            "lumeno: other.3kt: extra argument ignored\nlumeno: -: extra argument ignored\n"
            "lumeno: -v: extra argument ignored\n");
  run = run_program(LUMENO_PATH, {"p.3kt", "other.3kt", "-q"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output, HEADER_LISTING + count_line(0));
  EXPECT_EQ(run.errors, "");
}

}  // namespace
