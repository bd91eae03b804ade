// A directory as tarvik's output: the packet goes into it under a fresh name
// of eight hex digits and .pkt, taken from the time (SOURCE_DATE_EPOCH
// fixes it) and moved on until free, and that name appears only once the
// packet is whole: never for a run that fails, is interrupted or is killed,
// and never the same for two runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;
const std::string ADDRESS = "testnet#2:250/20";
// The clock of every case: 6b3f9a02 in hex.
constexpr std::uint32_t NOW = 0x6b3f9a02;

const std::string PACKET_HEADER_LINES =
    lines("3ASCII", "Sysop@testnet#2:250/1", "testnet#2:250/20", "Test 1.0", "", "");
const std::string MESSAGE_HEADER = lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hello",
                                         "19900105083000", "", "1", "", "");

std::string type3_with(const std::vector<std::string>& texts) {
  std::string packet = PACKET_HEADER_LINES + "\r";
  for (const std::string& text : texts) packet += MESSAGE_HEADER + text + std::string(1, '\0');
  return packet;
}

std::string type2_with(const std::vector<std::string>& texts) {
  std::string packet = type2::fsc0045_header({2, 250, 1, 0, "testnet"}, {2, 250, 20, 0, "testnet"});
  for (const std::string& text : texts)
    packet += type2::record({10, 20, 250, 250, 0, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Hello"}) +
              "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\r" + text + std::string(1, '\0');
  return packet + type2::END_MARKER;
}

std::string packet_name(std::uint32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "%08x.pkt", static_cast<unsigned>(number));
  return name;
}

// The names in `directory`, hidden ones included.
std::set<std::string> names_in(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename());
  return names;
}

// --- the table of directory outputs -----------------------------------------

enum class Setting {
  empty_directory,
  names_taken,      // the name of the clock and the next two are taken
  last_name_taken,  // the clock stands at ffffffff, which is taken
  link_to_directory,
  slash_on_a_file,
  slash_on_nothing,
  not_writable,  // as an ordinary user
};

struct DirectoryCase {
  const char* name;
  Setting setting;
  std::string output;  // relative to the test's directory
  std::uint32_t clock;
  // The packet's name in "box", or none when the run is refused.
  std::optional<std::string> packet;
  std::string errors;  // standard error, with "DIR" for the test's directory
};

class DirectoryOutputs : public ::testing::TestWithParam<DirectoryCase> {
 protected:
  TempDir dir_;
};

std::string with_dir(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

TEST_P(DirectoryOutputs, NameThePacketOrRefuse) {
  const DirectoryCase& c = GetParam();
  const std::string box = dir_.path() + "/box";
  ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
  const std::string input = dir_.write("in.3kt", type3_with({"Hi\r"}));
  std::set<std::string> before;
  switch (c.setting) {
    case Setting::names_taken:
      for (const std::uint32_t taken : {NOW, NOW + 1})
        dir_.write("box/" + packet_name(taken), "old");
      // Another run's reservation, or one left by a killed run.
      dir_.write("box/.6b3f9a04.tarvik", "");
      break;
    case Setting::last_name_taken:
      dir_.write("box/ffffffff.pkt", "old");
      break;
    case Setting::link_to_directory:
      std::filesystem::create_directory_symlink(box, dir_.path() + "/link");
      break;
    case Setting::slash_on_a_file:
      dir_.write("box/file", "old");
      break;
    case Setting::not_writable:
      // An ordinary user reaches the input, but may not write in the box.
      ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
      ASSERT_EQ(chmod(input.c_str(), 0644), 0);
      break;
    case Setting::empty_directory:
    case Setting::slash_on_nothing:
      break;
  }
  before = names_in(box);
  const std::string output = dir_.path() + "/" + c.output;
  std::vector<std::string> command{TARVIK, input, output, ADDRESS};
  if (c.setting == Setting::not_writable) {
    if (geteuid() == 0) {
      if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
      command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                       "--clear-groups", "--"});
    } else if (access(box.c_str(), W_OK) == 0) {
      ASSERT_EQ(chmod(box.c_str(), 0555), 0);
    }
  }
  const RunOptions options{.environment = {{"SOURCE_DATE_EPOCH", std::to_string(c.clock)}}};
  const ProgramRun run =
      run_program(command.front(), {command.begin() + 1, command.end()}, options);
  chmod(box.c_str(), 0755);

  EXPECT_EQ(run.errors, with_dir(c.errors, dir_.path()));
  std::set<std::string> after = before;
  if (c.packet) {
    const std::string shown = output + (output.back() == '/' ? "" : "/") + *c.packet;
    EXPECT_EQ(run.output, tarvik_banner(input, shown) + "1\r" + tarvik_count_line(1));
    EXPECT_EQ(run.exit_status, 9);
    after.insert(*c.packet);
    const std::string packet = read_file(box + "/" + *c.packet);
    EXPECT_TRUE(packet == type2_with({"Hi\r"})) << hex_dump(packet);
  } else {
    EXPECT_EQ(without_errno(run.output), tarvik_banner(input, output) + "\nOpen of " + output +
                                             " failed.\n" + tarvik_count_line(0) +
                                             error_report("Open error"));
    EXPECT_EQ(run.exit_status, 2);
  }
  EXPECT_EQ(names_in(box), after);
  for (const std::string& name : before)
    if (name.front() != '.') {
      EXPECT_EQ(read_file(std::filesystem::path(box) / name), "old") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Converter, DirectoryOutputs,
    ::testing::Values(
        DirectoryCase{"Empty", Setting::empty_directory, "box", NOW, "6b3f9a02.pkt", ""},
        DirectoryCase{"EmptyWithAFinalSlash", Setting::empty_directory, "box/", NOW, "6b3f9a02.pkt",
                      ""},
        DirectoryCase{"NamesTaken", Setting::names_taken, "box", NOW, "6b3f9a05.pkt", ""},
        DirectoryCase{"TheLastNameTaken", Setting::last_name_taken, "box", 0xffffffff,
                      "00000000.pkt", ""},
        DirectoryCase{"ALinkToADirectory", Setting::link_to_directory, "link", NOW, "6b3f9a02.pkt",
                      ""},
        DirectoryCase{"AFinalSlashOnAFile", Setting::slash_on_a_file, "box/file/", NOW,
                      std::nullopt, "tarvik: DIR/box/file/: Not a directory\n"},
        DirectoryCase{"AFinalSlashOnNothing", Setting::slash_on_nothing, "box/none/", NOW,
                      std::nullopt, "tarvik: DIR/box/none/: No such file or directory\n"},
        DirectoryCase{"NotWritable", Setting::not_writable, "box", NOW, std::nullopt,
                      "tarvik: DIR/box: Permission denied\n"}),
    table::CaseName());

// The name's clock is read as the type 2+ header's is: a value that is no
// count of seconds stops the run before any file is touched.
TEST(DirectoryOutput, AClockThatIsNoCountOfSecondsIsAUsageFailure) {
  TempDir dir;
  const std::string box = dir.path() + "/box";
  ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
  const std::string input = dir.write("in.3kt", type3_with({"Hi\r"}));
  const ProgramRun run =
      run_program(TARVIK, {input, box, ADDRESS}, {.environment = {{"SOURCE_DATE_EPOCH", "soon"}}});
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "tarvik: SOURCE_DATE_EPOCH: not a count of seconds since 1970: soon\n");
  EXPECT_TRUE(names_in(box).empty());
}

// --- runs at once --------------------------------------------------------------

// 32 runs on one input into one directory, started together by one pipe
// that they all wait on: 32 names, 32 complete packets.
TEST(DirectoryOutput, RunsAtOnceGetNamesOfTheirOwn) {
  TempDir dir;
  const std::string box = dir.path() + "/box";
  ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
  const std::vector<std::string> texts(40, std::string(3000, 'x') + "\r");
  const std::string input = dir.write("in.3kt", type3_with(texts));
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  constexpr int RUNS = 32;
  std::vector<pid_t> children;
  for (int i = 0; i < RUNS; ++i) {
    const std::string banner = dir.path() + "/stdout" + std::to_string(i);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(start[1]);
      char byte = 0;
      (void)!read(start[0], &byte, 1);
      const int fd = open(banner.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDOUT_FILENO);
      setenv("SOURCE_DATE_EPOCH", std::to_string(NOW).c_str(), 1);
      execl(TARVIK.c_str(), TARVIK.c_str(), input.c_str(), box.c_str(), ADDRESS.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
  }
  const std::set<std::string> names = names_in(box);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(RUNS));
  std::set<std::string> shown;
  for (int i = 0; i < RUNS; ++i) {
    const std::string out = read_file(dir.path() + "/stdout" + std::to_string(i));
    const std::string mark = " -=> " + box + "/";
    const std::size_t at = out.find(mark);
    ASSERT_NE(at, std::string::npos) << out;
    shown.insert(out.substr(at + mark.size(), 12));
  }
  EXPECT_EQ(shown, names);
  const std::string expected = type2_with(texts);
  for (const std::string& name : names) {
    EXPECT_EQ(name.size(), 12u);
    EXPECT_TRUE(read_file(std::filesystem::path(box) / name) == expected) << name;
  }
}

// --- a poller, kills and interruptions -------------------------------------------

// A reader that takes every *.pkt the moment it appears (reads it and
// deletes it), as a tosser's poller does.
class Poller {
 public:
  explicit Poller(std::string directory) : directory_(std::move(directory)) {
    thread_ = std::thread([this] { run(); });
  }
  ~Poller() { stop(); }
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;
  // Stops, after a last look; yields the packets taken.
  std::vector<std::string> stop() {
    if (thread_.joinable()) {
      stopping_ = true;
      thread_.join();
    }
    return taken_;
  }

 private:
  void run() {
    for (bool last = false; !last;) {
      last = stopping_;
      for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        const std::string name = entry.path().filename();
        if (name.size() < 4 || name.substr(name.size() - 4) != ".pkt") continue;
        taken_.push_back(read_file(entry.path()));
        std::filesystem::remove(entry.path());
      }
    }
  }

  std::string directory_;
  std::atomic<bool> stopping_{false};
  std::vector<std::string> taken_;
  std::thread thread_;
};

struct Ending {
  int signal;  // 0: the run goes to its end
  std::chrono::microseconds after;
};

TEST(DirectoryOutput, APollerTakesOnlyWholePacketsAndKilledRunsLeaveNone) {
  TempDir dir;
  const std::string box = dir.path() + "/box";
  ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
  const std::vector<std::string> texts(4000, std::string(4000, 'y') + "\r");
  const std::string input = dir.write("in.3kt", type3_with(texts));
  const std::string whole = type2_with(texts);
  // The signals come at moments spread over the few milliseconds that a
  // run takes, in the release and the sanitizer build, and beyond.
  std::vector<Ending> endings{{0, {}}};
  for (const int signal : {SIGKILL, SIGTERM})
    for (const long ms : {0, 1, 2, 3, 5, 8, 12, 17, 25, 35, 50, 70, 100})
      endings.push_back({signal, std::chrono::milliseconds(ms)});
  int reported = 0;
  int killed = 0;
  for (const Ending& ending : endings) {
    SCOPED_TRACE(std::to_string(ending.signal) + " after " + std::to_string(ending.after.count()) +
                 " us");
    Poller poller(box);
    RunOptions options;
    if (ending.signal != 0) options.signal_after = std::make_pair(ending.signal, ending.after);
    const ProgramRun run = run_program(TARVIK, {input, box, ADDRESS}, options);
    const std::vector<std::string> taken = poller.stop();
    for (const std::string& packet : taken)
      EXPECT_TRUE(packet == whole) << "a packet of " << packet.size() << " bytes was taken";
    if (run.exit_status == 9) {
      EXPECT_EQ(taken.size(), 1u);
    } else if (!taken.empty()) {
      // A kill in the moment between the name and the end of the run: the
      // whole packet was named. A SIGTERM then comes too late to interrupt
      // the run, which ends with 9 above.
      EXPECT_EQ(run.exit_status, -SIGKILL);
      EXPECT_EQ(ending.signal, SIGKILL);
      EXPECT_EQ(taken.size(), 1u);
    } else {
      // Killed or interrupted: no name ever appeared. Only a kill leaves the
      // hidden name, which is then removed.
      EXPECT_EQ(run.exit_status, -ending.signal);
      EXPECT_TRUE(taken.empty());
      if (ending.signal == SIGKILL) ++killed;
      for (const std::string& name : names_in(box)) {
        EXPECT_EQ(ending.signal, SIGKILL) << name;
        EXPECT_EQ(name.size(), 16u);
        EXPECT_EQ(name.front(), '.');
        EXPECT_EQ(name.substr(9), ".tarvik");
        std::filesystem::remove(std::filesystem::path(box) / name);
      }
      // A signal before tarvik catches it ends it as it ends any program.
      if (ending.signal == SIGTERM && !run.errors.empty()) {
        ++reported;
        EXPECT_EQ(run.errors, "tarvik: " + box + ": " + strsignal(SIGTERM) +
                                  "; no packet was left in the directory\n");
      }
    }
    EXPECT_TRUE(names_in(box).empty());
  }
  EXPECT_GT(reported, 0) << "no interruption came in the middle of a run";
  EXPECT_GT(killed, 0) << "no kill came in the middle of a run";
}

}  // namespace
