// Peak memory of both programs on header lines of 256 MiB, and of lumeno
// --json on a text of 64 MiB, fed through a pipe, against their peak on a
// packet of 1 MiB: at most 8 MiB more. The
// peak is the child's own resident high-water mark, read when it exits
// (the rusage of a child also counts the parent's memory that it was
// forked from).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "packet_files.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

const std::string NUL(1, '\0');
constexpr long BOUND_KIB = long{8} * 1024;
constexpr std::size_t MIB = std::size_t{1024} * 1024;

// Writes the packet into the pipe in pieces; false once the reader is gone.
using Feed = std::function<bool(int fd)>;

bool write_all(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::optional<long> high_water_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return std::nullopt;
}

struct PeakRun {
  int exit_status = -1;
  std::optional<long> peak_kib;  // none where the child cannot be traced
};

// Runs the program on standard input fed by `feed`, standard output and
// error to /dev/null, stopped by the tracer as it exits to read its peak.
PeakRun run_measured(const std::vector<std::string>& command, const Feed& feed) {
  std::vector<std::string> texts = command;
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  signal(SIGPIPE, SIG_IGN);
  // The leak check of a sanitized build cannot run under a tracer.
  const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
  std::string untraced_options =
      "ASAN_OPTIONS=" + std::string(sanitizer_options != nullptr ? sanitizer_options : "") +
      ":detect_leaks=0";
  int input[2];
  if (pipe(input) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[0]);
    close(input[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    putenv(untraced_options.data());
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(input[0]);
  PeakRun run;
  int status = 0;
  // The first stop is the exec's.
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
      ptrace(PTRACE_SETOPTIONS, child, nullptr,
             // NOLINTNEXTLINE(performance-no-int-to-ptr): ptrace takes them so
             reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)) != 0) {
    close(input[1]);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return run;
  }
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  std::thread feeder([&feed, fd = input[1]] {
    feed(fd);
    close(fd);
  });
  for (;;) {
    if (waitpid(child, &status, 0) != child) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      break;
    }
    int signal_to_pass = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
      run.peak_kib = high_water_kib(child);
    else
      signal_to_pass = WSTOPSIG(status);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): ptrace takes the signal so
    ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal_to_pass)));
  }
  feeder.join();
  return run;
}

const std::string PACKET_HEADER = "3ASCII\rSysop@testnet#2:250/10\rtestnet#2:250/20\rMaker\r\r\r";
const std::string MESSAGE_HEADER =
    "Alice@testnet#2:250/10\rBob@testnet#2:250/20\rSubject\r19900105083000\r\rid 1\r\r";

// 1 MiB of ordinary messages.
bool feed_one_mib(int fd) {
  std::string packet = PACKET_HEADER + "\r";
  while (packet.size() < MIB)
    packet.append(MESSAGE_HEADER).append("\r").append(2000, 't').append("\r").append(NUL);
  return write_all(fd, packet);
}

// `head`, then 256 MiB without a CR, then `tail`.
bool feed_long_line(int fd, const std::string& head, const std::string& tail) {
  if (!write_all(fd, head)) return false;
  const std::string block(MIB, 'l');
  for (int i = 0; i < 256; ++i)
    if (!write_all(fd, block)) return false;
  return write_all(fd, tail);
}

struct LongLine {
  const char* name;
  std::string head;
  std::string tail;
  int lumeno_status;
  int tarvik_status;
};

class MemoryBound : public ::testing::TestWithParam<LongLine> {};

TEST_P(MemoryBound, StaysWithin8MiBOfA1MiBPacket) {
  const LongLine& line = GetParam();
  struct Program {
    std::vector<std::string> command;
    int status;
  };
  TempDir dir;
  const Program programs[] = {
      {{LUMENO_PATH, "-"}, line.lumeno_status},
      {{TARVIK_PATH, "-", dir.path() + "/out.pkt", "testnet#2:250/20"}, line.tarvik_status},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.command[0]);
    const PeakRun small = run_measured(program.command, feed_one_mib);
    if (!small.peak_kib) GTEST_SKIP() << "the child's peak cannot be read (no ptrace here)";
    EXPECT_EQ(small.exit_status, 9);
    const PeakRun large = run_measured(
        program.command, [&line](int fd) { return feed_long_line(fd, line.head, line.tail); });
    ASSERT_TRUE(large.peak_kib);
    EXPECT_EQ(large.exit_status, program.status);
    EXPECT_LE(*large.peak_kib, *small.peak_kib + BOUND_KIB)
        << "1 MiB packet: " << *small.peak_kib << " KiB";
    RecordProperty(program.command[0] + "_peak_kib", std::to_string(*large.peak_kib));
  }
}

// lumeno --json writes a text of 64 MiB chunk by chunk: its peak stays
// within the bound of a 1 MiB packet's.
TEST(MemoryBoundJson, A64MiBTextStaysWithin8MiBOfA1MiBPacket) {
  const std::vector<std::string> command{LUMENO_PATH, "--json", "-"};
  const PeakRun small = run_measured(command, feed_one_mib);
  if (!small.peak_kib) GTEST_SKIP() << "the child's peak cannot be read (no ptrace here)";
  EXPECT_EQ(small.exit_status, 9);
  const PeakRun large = run_measured(command, [](int fd) {
    const std::string line(79, 't');
    std::string block;
    while (block.size() < MIB) block.append(line).append("\r");
    if (!write_all(fd, PACKET_HEADER + "\r" + MESSAGE_HEADER + "\r")) return false;
    for (int i = 0; i < 64; ++i)
      if (!write_all(fd, block)) return false;
    return write_all(fd, NUL);
  });
  ASSERT_TRUE(large.peak_kib);
  EXPECT_EQ(large.exit_status, 9);
  EXPECT_LE(*large.peak_kib, *small.peak_kib + BOUND_KIB)
      << "1 MiB packet: " << *small.peak_kib << " KiB";
  RecordProperty("lumeno_json_peak_kib", std::to_string(*large.peak_kib));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MemoryBound,
    ::testing::Values(
        // The packet's From line: its pieces fill the fixed lines, then the
        // additional lines, until they pass their bound.
        LongLine{"PacketHeaderLine", "3ASCII\r", "\r\r\r\r", 4, 4},
        // A message's Subject: the message is skipped, the next one read.
        LongLine{"MessageHeaderLine",
                 PACKET_HEADER + "\rAlice@testnet#2:250/10\rBob@testnet#2:250/20\r",
                 "\r19900105083000\r\rid 1\r\r\rtext\r" + NUL + MESSAGE_HEADER + "\rtext\r" + NUL,
                 9, 9}),
    table::CaseName());

}  // namespace
