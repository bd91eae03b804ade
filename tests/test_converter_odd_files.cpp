// Odd files given to tarvik as the packet or as the output: each run ends
// with a clear status, its report and its exit status, never a crash or a
// hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

// --- other users' files -------------------------------------------------------

// A second user of this machine, made with useradd where the test runs as
// root: its user and group; none, with the reason in *why, where there is
// none and no way to make one.
struct SecondUser {
  uid_t uid;
  gid_t gid;
};

std::optional<SecondUser> second_user(std::string* why) {
  constexpr const char* NAME = "tarvik-tester";
  if (const passwd* entry = getpwnam(NAME)) return SecondUser{entry->pw_uid, entry->pw_gid};
  if (geteuid() != 0) {
    *why = "a second user can only be made as root";
    return std::nullopt;
  }
  if (access("/usr/sbin/useradd", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    *why = "useradd or setpriv is missing";
    return std::nullopt;
  }
  const ProgramRun made = run_program(
      "/usr/sbin/useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", NAME});
  if (const passwd* entry = getpwnam(NAME)) return SecondUser{entry->pw_uid, entry->pw_gid};
  *why = "useradd failed: " + made.errors;
  return std::nullopt;
}

// Where an output that cannot be deleted is another user's, it is never
// taken over: a world-writable file of root's in a sticky directory (as
// /tmp is), which the second user may write but not delete, is left
// exactly as it is, and the run ends with status 2 and says why. The
// user's own file that cannot be deleted (its directory is closed to the
// user) is taken over whole, in place; the user's own file in the sticky
// directory is deleted and replaced.
struct OwnerCase {
  const char* name;
  mode_t directory_mode;  // of the directory root owns
  bool users_own;         // the old output is the second user's, else root's
  bool replaced;          // the run writes the packet
  bool same_inode;        // into the old file itself, else into a new one
};

class OutputOwners : public OddFiles, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(OutputOwners, OnlyTheUsersOwnIsTakenOver) {
  const OwnerCase& c = GetParam();
  std::string why;
  const std::optional<SecondUser> user = second_user(&why);
  if (!user) GTEST_SKIP() << why;
  dir_.write("in.3kt", ONE_MESSAGE);
  open_directory_to_all();
  ASSERT_EQ(chmod(input().c_str(), 0644), 0);
  const std::string box = dir_.path() + "/box";
  ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
  ASSERT_EQ(chmod(box.c_str(), c.directory_mode), 0);
  const std::string output = box + "/out.pkt";
  const std::string old_bytes = "another user's bytes";
  {
    std::FILE* file = std::fopen(output.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(old_bytes.c_str(), file);
    std::fclose(file);
  }
  ASSERT_EQ(chmod(output.c_str(), 0666), 0);
  if (c.users_own) {
    ASSERT_EQ(chown(output.c_str(), user->uid, user->gid), 0);
  }
  struct stat before {};
  ASSERT_EQ(lstat(output.c_str(), &before), 0);
  // The old file itself, whatever name it has after the run.
  const int old_file = open(output.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old_file, 0);
  const auto old_file_holds = [old_file] {
    std::string bytes(4096, '\0');
    const ssize_t got = pread(old_file, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  };

  const ProgramRun run =
      run_program("/usr/bin/setpriv",
                  {"--reuid=" + std::to_string(user->uid), "--regid=" + std::to_string(user->gid),
                   "--clear-groups", "--", TARVIK, input(), output, ADDRESS});
  struct stat after {};
  ASSERT_EQ(lstat(output.c_str(), &after), 0);
  const std::string in_old_file = old_file_holds();
  close(old_file);
  if (c.replaced) {
    EXPECT_EQ(run.exit_status, 9) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(read_file(output), type2_with("Hi\r"));
    EXPECT_EQ(in_old_file, c.same_inode ? type2_with("Hi\r") : old_bytes);
    return;
  }
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(read_file(output), old_bytes);
  EXPECT_EQ(in_old_file, old_bytes);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(run.output, tarvik_banner(input(), output) + "\nOpen of " + output + " failed.\n" +
                            tarvik_count_line(0) +
                            error_report("Open error", std::to_string(EPERM)));
  EXPECT_EQ(run.errors, "tarvik: " + output + ": cannot be deleted (" + std::strerror(EPERM) +
                            ") and belongs to another user; left as it is\n");
}

INSTANTIATE_TEST_SUITE_P(
    Converter, OutputOwners,
    ::testing::Values(OwnerCase{"AnotherUsersFileInAStickyDirectory", 01777, false, false, false},
                      OwnerCase{"TheUsersOwnFileInAClosedDirectory", 0755, true, true, true},
                      OwnerCase{"TheUsersOwnFileInAStickyDirectory", 01777, true, true, false}),
    table::CaseName());

// --- names in /proc and links into /proc or /dev ----------------------------------

// Standard output is a file, so that /dev/stdout, /dev/fd/1 and
// /proc/self/fd/1 lead to a regular file: each of them, a link through
// them or to them, a name in /proc that leads to a regular file of another
// process, and a file of /proc itself, is refused with status 2 whatever
// it points to, and neither the link nor the file it leads to is touched.
struct SystemLinkCase {
  const char* name;
  // The output's name; "LINK" stands for a link made in the run's
  // directory, "FD" for a descriptor of the test's own on a file.
  std::string output;
  std::vector<std::pair<std::string, std::string>> links;  // made first: name, target
};

class SystemLinks : public OddFiles, public ::testing::WithParamInterface<SystemLinkCase> {};

TEST_P(SystemLinks, AreRefusedAndLeftAsTheyAre) {
  const SystemLinkCase& c = GetParam();
  dir_.write("in.3kt", ONE_MESSAGE);
  const std::string held = dir_.write("held", "held by the test");
  const int fd = open(held.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string output = c.output;
  const auto replace = [](std::string text, const std::string& from, const std::string& to) {
    if (const std::size_t at = text.find(from); at != std::string::npos)
      text.replace(at, from.size(), to);
    return text;
  };
  output = replace(replace(output, "FD", std::to_string(fd)), "PID", std::to_string(getpid()));
  output = replace(output, "DIR", dir_.path());
  for (const auto& [name, target] : c.links)
    ASSERT_EQ(symlink(target.c_str(), (dir_.path() + "/" + name).c_str()), 0);
  struct stat system_before {};
  ASSERT_EQ(lstat("/dev/stdout", &system_before), 0);
  struct stat before {};
  ASSERT_EQ(lstat(output.c_str(), &before), 0);

  const std::string stdout_path = dir_.path() + "/stdout";
  const ProgramRun run =
      run_program(TARVIK, {input(), output, ADDRESS}, {.stdout_path = stdout_path});

  struct stat system_after {};
  const bool system_kept = lstat("/dev/stdout", &system_after) == 0 &&
                           S_ISLNK(system_after.st_mode) &&
                           system_after.st_ino == system_before.st_ino;
  if (!system_kept) {
    // Put the system's link back before the test fails.
    unlink("/dev/stdout");
    symlink("/proc/self/fd/1", "/dev/stdout");
  }
  EXPECT_TRUE(system_kept) << "/dev/stdout was replaced";
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "tarvik: " + output +
                            ": is in /proc, or a link into /proc or /dev; left "
                            "as it is\n");
  EXPECT_EQ(read_file(stdout_path), tarvik_banner(input(), output) + "\nOpen of " + output +
                                        " failed.\n" + tarvik_count_line(0) +
                                        error_report("Open error", std::to_string(EEXIST)));
  struct stat after {};
  ASSERT_EQ(lstat(output.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(read_file(held), "held by the test");
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, SystemLinks,
    ::testing::Values(
        SystemLinkCase{"DevStdout", "/dev/stdout", {}}, SystemLinkCase{"DevFd", "/dev/fd/1", {}},
        SystemLinkCase{"ProcSelfFd", "/proc/self/fd/1", {}},
        SystemLinkCase{"ProcPidFdOfAFile", "/proc/PID/fd/FD", {}},
        SystemLinkCase{"LinkToDevStdout", "DIR/link", {{"link", "/dev/stdout"}}},
        SystemLinkCase{"LinkToProcSelfFd", "DIR/link", {{"link", "/proc/self/fd/1"}}},
        SystemLinkCase{"ChainToDevStdout", "DIR/link", {{"link", "next"}, {"next", "/dev/stdout"}}},
        SystemLinkCase{"ThroughALinkToDevFd", "DIR/fds/1", {{"fds", "/dev/fd"}}},
        // A file of /proc that its process may write, which no delete
        // removes: never taken over.
        SystemLinkCase{"ANameInProc", "/proc/self/comm", {}}),
    table::CaseName());

}  // namespace
