// Whole listings of lumeno, and its exit statuses.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "packet_files.h"
#include "run_program.h"

namespace {

// A message's text ends with a NUL. It is built by count because std::string("\0") stops at the
// NUL and gives an empty string.
const std::string NUL(1, '\0');
const std::string COUNT_LINE_1 = "\n\n\n ** \"Processed\" 1 msgs\n";

// Runs the real program on a packet made from bytes and compares all it prints, so one changed
// blank or newline fails a test. googletest makes a new fixture, and so a new TempDir, for each
// test: no packet is left over for the next.
class Listing : public ::testing::Test {
 protected:
  // The packet is named relative to the working directory, so the heading reads "p.3kt" and not a
  // temporary path.
  ProgramRun list(const std::string& bytes) {
    dir_.write("p.3kt", bytes);
    return run_program(LUMENO_PATH, {"p.3kt"}, {.directory = dir_.path()});
  }
  // For packets listed to their end: that gives exit status 9, not 0, and nothing on standard
  // error.
  void expect_listing(const std::string& bytes, const std::string& expected) {
    const ProgramRun run = list(bytes);
    EXPECT_EQ(run.exit_status, 9);
    // The dumps show what a plain print hides, such as a CR or a blank at a line's end.
    EXPECT_EQ(run.output, expected) << "got:\n"
                                    << hex_dump(run.output) << "\nwanted:\n"
                                    << hex_dump(expected);
    EXPECT_EQ(run.errors, "");
  }
  TempDir dir_;
};

// "pw" is shown as eight stars, the two blanks in "Foo  bar" shrink to one, and the X-Hidden line
// is left out. Bob appears without his address, and the packet's ECHO is shown in place of the
// message's MSGAREA.
TEST_F(Listing, FullHeaderAndOneMessage) {
  const std::string packet =
      lines("3ASCII", "Sysop@testnet#2:250/10", "testnet#2:250/20", "Maker 2", "pw", "ECHO", "PRIV",
            "Foo  bar baz", "X-Hidden x", "") +
      lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hi there", "19900105083000",
            "MSGAREA", "testnet#2:250/10 0001", "testnet#2:250/20 0002", "") +
      lines("Hello world", "Second line") + NUL;
  expect_listing(packet,
                 "\n\n ** Packet \"p.3kt\":\nFrom: Sysop@testnet#2:250/10\n"
                 "Area: ECHO\nTo:  testnet#2:250/20\nCreator: Maker 2\nPassword: ********\n"
                 "\nPRIV\nFoo bar baz"
                 "\n\n ** Message #1:\n"
                 "\nFrom: Alice@testnet#2:250/10"
                 "\nTo:   Bob"
                 "\nDate: 1990/01/05 08:30:00"
                 "\nSubj: Hi there"
                 "\nArea: ECHO"
                 "\nID:   testnet#2:250/10 0001"
                 "\nRef:  testnet#2:250/20 0002"
                 "\n"
                 "\n"
                 "Hello world\nSecond line\n" +
                     COUNT_LINE_1);
}

// Dates are cut by position, not checked: "1990031" gives 1990, 03 and 1 with nothing left for the
// time, and the xyz behind a full date is kept. An ID that begins with a blank gets the sender in
// front, so " 12" becomes "Alice 12", while "id" stays as it is. LOCAL is shown because this
// packet names no area.
TEST_F(Listing, DamagedHeadersAndOddFields) {
  const std::string packet =
      lines("3ASCII", "", "testnet#2:250/20", "Maker", "", "", "") +
      lines("Alice", "", "", "1990031", "", " 12", "", "PRIV", "FLAGS DIR", "") + "text" + NUL +
      lines("Bob@testnet#1:2/3", "Carol", "", "19900105083000xyz", "LOCAL", "id", "", "") + NUL;
  expect_listing(packet,
                 " ** Packet \"p.3kt\":\nNo From; damaged packet\n"
                 "To:  testnet#2:250/20\nCreator: Maker\n"
                 "\n\n ** Message #1:\n"
                 "\nFrom: Alice"
                 "\nNo To, no Area; damaged msg"
                 "\nDate: 1990/03/1 ::"
                 "\n**Netmail"
                 "\nID:   Alice 12"
                 "\n"
                 "\nPRIV\nFLAGS DIR"
                 "\n"
                 "text\n"
                 "\n\n ** Message #2:\n"
                 "\nFrom: Bob@testnet#1:2/3"
                 "\nTo:   Carol"
                 "\nDate: 1990/01/05 08:30:00xyz"
                 "\nArea: LOCAL"
                 "\nID:   id"
                 "\n"
                 "\n"
                 "\n\n\n ** \"Processed\" 2 msgs\n");
}

// The text comes in chunks of 4096 bytes; a line across their border is
// cut as it would be in one piece.
TEST_F(Listing, BroadcastPacketAndLineAcrossTwoChunks) {
  std::string text;
  for (int i = 0; i < 58; ++i) text += std::string(69, 'x') + "\r";  // 4060 bytes
  // 36 of these characters lie in the first chunk (4096 - 4060) and 24 in the second.
  text += std::string(60, 'y') + "\r";                               // crosses byte 4096
  // An empty destination is no damage when there is an area: the packet counts as broadcast and
  // the message goes to All.
  const std::string packet =
      lines("3ASCII", "Sysop@testnet#2:250/10", "", "Maker", "", "ECHO", "") +
      lines("Alice@testnet#2:250/10", "", "", "20261220101500", "", "x 1", "", "") + text + NUL;
  std::string listed;
  for (int i = 0; i < 58; ++i) listed += std::string(69, 'x') + "\n";
  listed += std::string(60, 'y') + "\n";
  expect_listing(packet,
                 "\n\n ** Packet \"p.3kt\":\nFrom: Sysop@testnet#2:250/10\n"
                 "Area: ECHO\nTo:   (Broadcast mail)\nCreator: Maker\n"
                 "\n\n ** Message #1:\n"
                 "\nFrom: Alice@testnet#2:250/10"
                 "\nTo:   All"
                 "\nDate: 2026/12/20 10:15:00"
                 "\nArea: ECHO"
                 "\nID:   x 1"
                 "\n\n" +
                     listed + COUNT_LINE_1);
}

// Display lines of 80 and 81 characters end with a newline like all others,
// so that the listing reads right in a file or a pager.
TEST_F(Listing, FullWidthLinesEndWithANewline) {
  // The 100 w split into 80 and 20. The blank before the v comes on top of the width, which makes
  // a line of 81. The CR behind exactly 80 u is not taken with the full line, so it lists as an
  // empty one.
  const std::string packet = lines("3ASCII", "F", "T", "C", "", "", "") +
                             lines("A", "", "", "19900105083000", "", "i", "", "") +
                             std::string(100, 'w') + "\r" + " " + std::string(100, 'v') + "\r" +
                             std::string(80, 'u') + "\r" + "next" + NUL;
  expect_listing(packet,
                 "\n\n ** Packet \"p.3kt\":\nFrom: F\nTo:  T\nCreator: C\n"
                 "\n\n ** Message #1:\n\nFrom: A\nNo To, no Area; damaged msg"
                 "\nDate: 1990/01/05 08:30:00\n**Netmail\nID:   i\n\n" +
                     std::string(80, 'w') + "\n" + std::string(20, 'w') + "\n" + " " +
                     std::string(80, 'v') + "\n" + std::string(20, 'v') + "\n" +
                     std::string(80, 'u') + "\n" + "\n" + "next\n" + COUNT_LINE_1);
}

// The file stops after the empty password and area, without the empty line that closes a header,
// and still counts as read to its end.
TEST_F(Listing, HeaderWithoutMessages) {
  expect_listing(lines("3ASCII", "F", "T", "C", "", ""),
                 "\n\n ** Packet \"p.3kt\":\nFrom: F\nTo:  T\nCreator: C\n"
                 "\n\n\n ** \"Processed\" 0 msgs\n");
}

// Without an argument the program looks for SAMPLE.3KT in its working directory; with two it takes
// the first.
TEST_F(Listing, DefaultPacketNameAndExtraArguments) {
  dir_.write("SAMPLE.3KT", lines("3ASCII", "F", "T", "C", "", ""));
  const std::string expected =
      "\n\n ** Packet \"SAMPLE.3KT\":\nFrom: F\nTo:  T\nCreator: C\n"
      "\n\n\n ** \"Processed\" 0 msgs\n";
  EXPECT_EQ(run_program(LUMENO_PATH, {}, {.directory = dir_.path()}).output, expected);
  EXPECT_EQ(run_program(LUMENO_PATH, {"SAMPLE.3KT", "ignored"}, {.directory = dir_.path()}).output,
            expected);
}

// The count line comes even when nothing was opened, and the error follows it on standard output.
// The exit status and errno (ENOENT) are both 2 by chance: a directory gives 2 with errno 21.
TEST_F(Listing, MissingFileExitsWithOpenError) {
  const ProgramRun run = run_program(LUMENO_PATH, {"missing.3kt"}, {.directory = dir_.path()});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.output, "\n\n\n ** \"Processed\" 0 msgs\n\nERROR: Open error (errno = 2)\n");
}

TEST_F(Listing, OtherFileExitsWithNotType3) {
  const ProgramRun run = list("hello\r");
  EXPECT_EQ(run.exit_status, 6);
  // The file itself opens and reads, so errno says nothing about this error and any number is
  // accepted.
  EXPECT_TRUE(std::regex_match(
      run.output, std::regex("\n\n\n \\*\\* \"Processed\" 0 msgs\n\nERROR: Not a type 3 ASCII pkt "
                             "\\(errno = [0-9]+\\)\n")))
      << run.output;
}

TEST_F(Listing, FullDiskIsAWriteError) {
  dir_.write("p.3kt", lines("3ASCII", "F", "T", "C", "", ""));
  // The same bytes exit with 9 in HeaderWithoutMessages, so the 7 can only come from the output:
  // on Linux, writes to /dev/full fail with ENOSPC (28).
  const ProgramRun run =
      run_program(LUMENO_PATH, {"p.3kt"}, {.directory = dir_.path(), .stdout_path = "/dev/full"});
  EXPECT_EQ(run.exit_status, 7);
  // With standard output failing, the ERROR line is expected on standard error, unlike in the
  // tests above.
  EXPECT_EQ(
      run.errors,
      "lumeno: standard output: No space left on device\n\nERROR: Write error (errno = 28)\n");
}

}  // namespace
