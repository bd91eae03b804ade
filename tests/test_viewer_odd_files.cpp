// Odd files given as the packet: each ends with a clear status and its
// report, never a crash or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "packet_files.h"
#include "run_program.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

// Printed even when no message could be read; on a failure the ERROR line comes after it.
const std::string NO_MESSAGES = "\n\n\n ** \"Processed\" 0 msgs\n";

struct OddFile {
  const char* name;
  std::string bytes;
  int exit_status;
  std::string report;  // the end of the listing
};

class OddPacket : public ::testing::TestWithParam<OddFile> {};

TEST_P(OddPacket, EndsWithItsStatus) {
  TempDir dir;
  dir.write("odd.3kt", GetParam().bytes);
  const ProgramRun run = run_program(LUMENO_PATH, {"odd.3kt"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, GetParam().exit_status);
  const std::string& report = GetParam().report;
  // This has to stop the test: with a shorter output the subtraction below would wrap round and
  // substr would throw.
  ASSERT_GE(run.output.size(), report.size()) << run.output;
  EXPECT_EQ(run.output.substr(run.output.size() - report.size()), report);
}

// A cut inside the packet header is an error (4), but a cut inside a message header ends like a
// whole packet, with 9 and the message not counted. In LastByteCr the end of the file does the
// work of the text's NUL: the message is listed and counted.
INSTANTIATE_TEST_SUITE_P(
    Files, OddPacket,
    ::testing::Values(OddFile{"SingleNul", std::string(1, '\0'), 6,
                              NO_MESSAGES + "\nERROR: Not a type 3 ASCII pkt (errno = 0)\n"},
                      OddFile{"CutInHeaderLine", "3ASCII\rFrom\rTo\rCrea", 4,
                              NO_MESSAGES + "\nERROR: Bad pkt header (errno = 0)\n"},
                      OddFile{"CutInMessageHeaderLine",
                              lines("3ASCII", "F", "T", "C", "", "", "") + "Alice\rBob\rSub", 9,
                              NO_MESSAGES},
                      OddFile{"LastByteCr",
                              lines("3ASCII", "F", "T", "C", "", "", "", "A", "", "",
                                    "19900105083000", "", "i", "", "") +
                                  "text\r",
                              9, "text\n\n\n\n ** \"Processed\" 1 msgs\n"}),
    table::CaseName());

// Linux lets a directory be opened for reading and fails only the read, with EISDIR (21); the
// viewer must still report an open error.
TEST(OddFiles, DirectoryIsAnOpenError) {
  TempDir dir;
  const ProgramRun run = run_program(LUMENO_PATH, {"."}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.output, NO_MESSAGES + "\nERROR: Open error (errno = 21)\n");
}

// It opens like a file but reads as empty, so the missing first line decides the status.
TEST(OddFiles, DevNullIsNoPacket) {
  TempDir dir;
  const ProgramRun run = run_program(LUMENO_PATH, {"/dev/null"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 6);
}

TEST(OddFiles, UnreadableFileIsAnOpenError) {
  TempDir dir;
  const std::string path = dir.write("secret.3kt", lines("3ASCII", "F", "T", "C", "", ""));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  std::vector<std::string> command = {LUMENO_PATH, path};
  if (geteuid() == 0) {
    // Root reads every file: run the viewer as an ordinary user instead.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
    // If the other user could not search the directory, the open would fail with the same errno 13
    // and the file's own mode would go untested.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // setpriv becomes the program to run, and the viewer with its path follows the "--" as its
    // command.
    command.insert(command.begin(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  // The path has to be absolute, as the run starts in "/".
  const ProgramRun run =
      run_program(command.front(), {command.begin() + 1, command.end()}, {.directory = "/"});
  EXPECT_EQ(run.exit_status, 2) << run.errors;
  EXPECT_EQ(run.output, NO_MESSAGES + "\nERROR: Open error (errno = 13)\n");
}

}  // namespace
