// Odd files given to tarvik as the packet or as the output: each run ends
// with a clear status, its report and its exit status, never a crash or a
// hang.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fifo_writer.h"
#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;
const std::string ADDRESS = "testnet#2:250/20";
const std::string NUL(1, '\0');

// The type 3 packet header of every case: from 250/1 to 250/20, no area.
const std::string PACKET_HEADER_LINES =
    lines("3ASCII", "Sysop@testnet#2:250/1", "testnet#2:250/20", "Test 1.0", "", "");
const std::string MESSAGE_HEADER = lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hello",
                                         "19900105083000", "", "1", "", "");

// The type 2 packet: its header alone, and with one message of `text`.
std::string type2_header() {
  return type2::fsc0045_header({2, 250, 1, 0, "testnet"}, {2, 250, 20, 0, "testnet"});
}
std::string empty_type2() { return type2_header() + type2::TEXT_END_AND_MARKER; }
std::string type2_with(const std::string& text) {
  return type2_header() +
         type2::record({10, 20, 250, 250, 0, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Hello"}) +
         "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\r" + text + type2::TEXT_END_AND_MARKER;
}

// The command that runs tarvik as an ordinary user, who can neither read a
// file without permissions nor delete anything in /dev; none when there is
// no way to become one.
std::optional<std::vector<std::string>> as_ordinary_user(const std::vector<std::string>& args) {
  std::vector<std::string> command{TARVIK};
  command.insert(command.end(), args.begin(), args.end());
  if (geteuid() != 0) return command;
  if (access("/usr/bin/setpriv", X_OK) != 0) return std::nullopt;
  command.insert(command.begin(),
                 {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  return command;
}

ProgramRun run_command(const std::vector<std::string>& command) {
  return run_program(command.front(), {command.begin() + 1, command.end()}, {.directory = "/"});
}

class OddFiles : public ::testing::Test {
 protected:
  std::string input() const { return dir_.path() + "/in.3kt"; }
  std::string output() const { return dir_.path() + "/out.pkt"; }
  // An ordinary user reaches the files of the directory.
  void open_directory_to_all() const { ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0); }

  TempDir dir_;
};

// --- odd packets ------------------------------------------------------------

struct OddPacket {
  const char* name;
  std::string bytes;
  int exit_status;
  std::string progress;  // between the banner and the count line
  int count;
  std::string report;                   // after the count line
  std::optional<std::string> produced;  // the output; none: left alone
};

class OddPackets : public OddFiles, public ::testing::WithParamInterface<OddPacket> {};

TEST_P(OddPackets, EndWithTheirStatus) {
  const OddPacket& c = GetParam();
  dir_.write("in.3kt", c.bytes);
  dir_.write("out.pkt", "keep");
  const ProgramRun run = run_program(TARVIK, {input(), output(), ADDRESS});
  EXPECT_EQ(without_errno(run.output),
            tarvik_banner(input(), output()) + c.progress + tarvik_count_line(c.count) + c.report);
  EXPECT_EQ(run.exit_status, c.exit_status);
  const std::string out = read_file(output());
  const std::string expected = c.produced.value_or("keep");
  EXPECT_TRUE(out == expected) << "output:\n"
                               << hex_dump(out) << "\nexpected:\n"
                               << hex_dump(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, OddPackets,
    ::testing::Values(
        OddPacket{"SingleNul", NUL, 6, "", 0, error_report("Not a type 3 ASCII pkt"), std::nullopt},
        OddPacket{"CutInTheSignature", "3AS", 6, "", 0, error_report("Not a type 3 ASCII pkt"),
                  std::nullopt},
        // The cut line still counts, but the lines behind it are missing.
        OddPacket{"CutInThePacketToLine", "3ASCII\rSysop@testnet#2:250/1\rtestnet#2:2", 4, "", 0,
                  error_report("Bad pkt header"), std::nullopt},
        OddPacket{"CutInTheCreatorLine", "3ASCII\rSysop@testnet#2:250/1\rtestnet#2:250/20\rTes", 4,
                  "", 0, error_report("Bad pkt header"), std::nullopt},
        // The end of the file ends the header as the empty line would.
        OddPacket{"LastByteIsTheCrOfTheAreaLine", PACKET_HEADER_LINES, 9, "", 0, "", empty_type2()},
        // The end of the file inside a message header ends the packet.
        OddPacket{"CutInAMessageHeaderLine",
                  PACKET_HEADER_LINES + "\r" + "Alice@testnet#2:250/10\rBob@testnet#2:2", 9, "", 0,
                  "", empty_type2()},
        // A header with no text behind it is no message.
        OddPacket{"LastByteIsTheCrOfAMessageHeader", PACKET_HEADER_LINES + "\r" + MESSAGE_HEADER, 9,
                  "", 0, "", empty_type2()},
        // A text that runs to the end of the file is taken whole; the NUL
        // is supplied.
        OddPacket{"LastByteIsTheCrOfTheText",
                  PACKET_HEADER_LINES + "\r" + MESSAGE_HEADER + "text\r", 9, "1\r", 1, "",
                  type2_with("text\r")},
        OddPacket{"NulAfterTheSignature", "3ASCII\r" + NUL, 4, "", 0,
                  error_report("Bad pkt header"), std::nullopt}),
    table::CaseName());

TEST_F(OddFiles, DirectoryAsThePacketIsAnOpenError) {
  dir_.write("out.pkt", "keep");
  const ProgramRun run = run_program(TARVIK, {dir_.path(), output(), ADDRESS});
  EXPECT_EQ(run.output, tarvik_banner(dir_.path(), output()) + tarvik_count_line(0) +
                            error_report("Open error", std::to_string(EISDIR)));
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(read_file(output()), "keep");
}

TEST_F(OddFiles, DevNullAsThePacketIsNoPacket) {
  dir_.write("out.pkt", "keep");
  const ProgramRun run = run_program(TARVIK, {"/dev/null", output(), ADDRESS});
  EXPECT_EQ(without_errno(run.output), tarvik_banner("/dev/null", output()) + tarvik_count_line(0) +
                                           error_report("Not a type 3 ASCII pkt"));
  EXPECT_EQ(run.exit_status, 6);
  EXPECT_EQ(read_file(output()), "keep");
}

// A FIFO waits for its writer, as cat's input does (test_pipes.cpp); one
// whose writer writes nothing is an empty file.
TEST_F(OddFiles, FifoWithoutBytesIsNoPacket) {
  ASSERT_EQ(mkfifo(input().c_str(), 0600), 0);
  dir_.write("out.pkt", "keep");
  LateFifoWriter writer(input(), "", std::chrono::milliseconds(100));
  const ProgramRun run = run_program(TARVIK, {input(), output(), ADDRESS});
  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(without_errno(run.output), tarvik_banner(input(), output()) + tarvik_count_line(0) +
                                           error_report("Not a type 3 ASCII pkt"));
  EXPECT_EQ(run.exit_status, 6);
  EXPECT_EQ(read_file(output()), "keep");
}

TEST_F(OddFiles, UnreadablePacketIsAnOpenError) {
  open_directory_to_all();
  dir_.write("in.3kt", PACKET_HEADER_LINES + "\r" + MESSAGE_HEADER + "Hi\r" + NUL);
  ASSERT_EQ(chmod(input().c_str(), 0), 0);
  dir_.write("out.pkt", "keep");
  const auto command = as_ordinary_user({input(), output(), ADDRESS});
  if (!command) GTEST_SKIP() << "setpriv is missing";
  const ProgramRun run = run_command(*command);
  EXPECT_EQ(run.output, tarvik_banner(input(), output()) + tarvik_count_line(0) +
                            error_report("Open error", std::to_string(EACCES)))
      << run.errors;
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(read_file(output()), "keep");
}

// --- odd outputs ------------------------------------------------------------

const std::string ONE_MESSAGE = PACKET_HEADER_LINES + "\r" + MESSAGE_HEADER + "Hi\r" + NUL;

// What a name given as the output may stand for, made in the run's
// directory; none when this machine does not let the test make it.
enum class OddOutput {
  input_itself,
  hard_link_to_input,
  link_to_input,
  device,
  fifo,
  socket,
  // Symbolic links to what is never deleted, refused as the thing itself.
  link_to_device,
  link_to_fifo,
  link_to_socket,
  link_to_standard_output,  // through /proc/self/fd/1, tarvik's own: a pipe
};

struct OddOutputCase {
  const char* name;
  OddOutput kind;
  bool as_ordinary_user;
};

std::string case_name(const OddOutputCase& c) {
  return std::string(c.name) + (c.as_ordinary_user ? "AsAnOrdinaryUser" : "");
}

class OddOutputs : public OddFiles, public ::testing::WithParamInterface<OddOutputCase> {
 protected:
  // Makes the odd object at `path`; false when this machine does not allow it.
  bool make(OddOutput kind, const std::string& path) const {
    switch (kind) {
      case OddOutput::input_itself:
        return true;
      case OddOutput::hard_link_to_input:
        return link(input().c_str(), path.c_str()) == 0;
      case OddOutput::link_to_input:
        return symlink(input().c_str(), path.c_str()) == 0;
      case OddOutput::device:
        // Like /dev/full: a device that takes no byte.
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
      case OddOutput::fifo:
        return mkfifo(path.c_str(), 0666) == 0;
      case OddOutput::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return socket_ >= 0 &&
               bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      }
      case OddOutput::link_to_device:
        return make(OddOutput::device, target()) && symlink(target().c_str(), path.c_str()) == 0;
      case OddOutput::link_to_fifo:
        return make(OddOutput::fifo, target()) && symlink(target().c_str(), path.c_str()) == 0;
      case OddOutput::link_to_socket:
        return make(OddOutput::socket, target()) && symlink(target().c_str(), path.c_str()) == 0;
      case OddOutput::link_to_standard_output:
        return symlink("/proc/self/fd/1", path.c_str()) == 0;
    }
    return false;
  }
  std::string target() const { return dir_.path() + "/target"; }
  ~OddOutputs() override {
    if (socket_ >= 0) close(socket_);
  }

  mutable int socket_ = -1;
};

// Nothing the output's name stands for is deleted, created or truncated
// when it is the packet being read, a device, a FIFO, a socket or a link to
// one of these three: the run ends as an output that cannot be created, and
// says why; the link's target is untouched too. Any other link is deleted,
// not followed, even to the input: a new packet takes its place. (A
// directory is an output of its own; see test_converter_output_directory.)
TEST_P(OddOutputs, AreLeftAsTheyAre) {
  const OddOutputCase& c = GetParam();
  const std::string packet = ONE_MESSAGE;
  dir_.write("in.3kt", packet);
  const std::string output_name =
      c.kind == OddOutput::input_itself ? input() : dir_.path() + "/odd";
  if (!make(c.kind, output_name)) GTEST_SKIP() << "this machine does not let the test make it";
  struct stat before {};
  ASSERT_EQ(lstat(output_name.c_str(), &before), 0);
  struct stat target_before {};
  const bool has_target = lstat(target().c_str(), &target_before) == 0;
  std::optional<std::vector<std::string>> command =
      std::vector<std::string>{TARVIK, input(), output_name, ADDRESS};
  if (c.as_ordinary_user) {
    // Everyone may delete and create in the directory: only the checks stop
    // the run.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
    command = as_ordinary_user({input(), output_name, ADDRESS});
    if (!command) GTEST_SKIP() << "setpriv is missing";
  }
  const ProgramRun run = run_command(*command);

  EXPECT_EQ(read_file(input()), packet) << "the input was changed";
  struct stat after {};
  if (c.kind == OddOutput::link_to_input) {
    EXPECT_EQ(run.exit_status, 9) << run.errors;
    EXPECT_EQ(run.output, tarvik_banner(input(), output_name) + "1\r" + tarvik_count_line(1));
    ASSERT_EQ(lstat(output_name.c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(read_file(output_name), type2_with("Hi\r"));
    return;
  }
  const char* reason = c.kind == OddOutput::input_itself || c.kind == OddOutput::hard_link_to_input
                           ? "is the input packet; not replaced"
                           : "is not a regular file; left as it is";
  EXPECT_EQ(run.output, tarvik_banner(input(), output_name) + "\nOpen of " + output_name +
                            " failed.\n" + tarvik_count_line(0) +
                            error_report("Open error", std::to_string(EEXIST)));
  EXPECT_EQ(run.errors, "tarvik: " + output_name + ": " + reason + "\n");
  EXPECT_EQ(run.exit_status, 2);
  ASSERT_EQ(lstat(output_name.c_str(), &after), 0) << "the object is gone";
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  if (has_target) {
    struct stat target_after {};
    ASSERT_EQ(lstat(target().c_str(), &target_after), 0) << "the link's target is gone";
    EXPECT_EQ(target_after.st_ino, target_before.st_ino);
    EXPECT_EQ(target_after.st_mode, target_before.st_mode);
  }
}

std::vector<OddOutputCase> odd_output_cases() {
  const std::pair<const char*, OddOutput> kinds[] = {
      {"TheInputItself", OddOutput::input_itself},
      {"AHardLinkToTheInput", OddOutput::hard_link_to_input},
      {"ALinkToTheInput", OddOutput::link_to_input},
      {"ADevice", OddOutput::device},
      {"AFifo", OddOutput::fifo},
      {"ASocket", OddOutput::socket},
      {"ALinkToADevice", OddOutput::link_to_device},
      {"ALinkToAFifo", OddOutput::link_to_fifo},
      {"ALinkToASocket", OddOutput::link_to_socket},
      {"ALinkToStandardOutput", OddOutput::link_to_standard_output}};
  std::vector<OddOutputCase> cases;
  for (const bool ordinary : {false, true})
    for (const auto& [name, kind] : kinds) cases.push_back({name, kind, ordinary});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Converter, OddOutputs, ::testing::ValuesIn(odd_output_cases()),
                         table::CaseName());

struct LinkCase {
  const char* name;
  bool target_exists;
};

class OutputLinks : public OddFiles, public ::testing::WithParamInterface<LinkCase> {};

// The delete removes the link itself, and the create makes a new file in its
// place: what it pointed to is neither followed nor touched.
TEST_P(OutputLinks, AreReplacedByTheNewPacket) {
  dir_.write("in.3kt", ONE_MESSAGE);
  const std::string target = dir_.path() + "/target";
  if (GetParam().target_exists) dir_.write("target", "untouched");
  std::filesystem::create_symlink(target, output());
  const ProgramRun run = run_program(TARVIK, {input(), output(), ADDRESS});
  EXPECT_EQ(run.output, tarvik_banner(input(), output()) + "1\r" + tarvik_count_line(1));
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_FALSE(std::filesystem::is_symlink(output()));
  EXPECT_TRUE(std::filesystem::is_regular_file(output()));
  const std::string out = read_file(output());
  EXPECT_TRUE(out == type2_with("Hi\r")) << hex_dump(out);
  if (GetParam().target_exists)
    EXPECT_EQ(read_file(target), "untouched");
  else
    EXPECT_FALSE(std::filesystem::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Converter, OutputLinks,
                         ::testing::Values(LinkCase{"Dangling", false}, LinkCase{"ToAFile", true}),
                         table::CaseName());

}  // namespace
