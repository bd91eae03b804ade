// Test fixture: runs a program as a child process with its output captured.
#include "run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "packet_files.h"

extern char** environ;

namespace {

// Reads the pipe to its end.
std::string drain(int fd) {
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const RunOptions& options) {
  // Everything the child needs is prepared before the fork, so that it makes
  // only system calls between fork and exec.
  std::vector<std::string> argument_texts{program};
  argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(argument_texts.size() + 1);
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // A variable that the options set or remove is not inherited.
  const auto named_in_options = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    for (const auto& [set_name, value] : options.environment)
      if (name == set_name) return true;
    for (const std::string& removed : options.removed_environment)
      if (name == removed) return true;
    return false;
  };
  std::vector<std::string> environment_texts;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!named_in_options(*entry)) environment_texts.emplace_back(*entry);
  for (const auto& [name, value] : options.environment)
    environment_texts.push_back(std::string(name).append("=").append(value));
  std::vector<char*> envp;
  envp.reserve(environment_texts.size() + 1);
  for (std::string& text : environment_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  TempDir capture;
  const std::string errors_path = capture.path() + "/errors";
  const int errors = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int output = options.stdout_path.empty()
                         ? -1
                         : open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int pipe_ends[2];
  if (errors < 0 || (!options.stdout_path.empty() && output < 0) || pipe(pipe_ends) != 0)
    throw std::runtime_error("cannot prepare the child's output");
  int gone_ends[2] = {-1, -1};
  if (options.stdout_reader_gone) {
    if (pipe2(gone_ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot prepare the output");
    close(gone_ends[0]);
  }
  int input_ends[2] = {-1, -1};
  if (options.standard_input) {
    // A child that stops reading early must not end the test by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    if (pipe2(input_ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot prepare the input");
  }
  const char* directory = options.directory.empty() ? nullptr : options.directory.c_str();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Standard output goes to a pipe, which the file-size limit does not
    // reach: only the converter's output file meets it.
    dup2(gone_ends[1] >= 0 ? gone_ends[1] : output >= 0 ? output : pipe_ends[1], STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    const int input = input_ends[0] >= 0 ? input_ends[0] : open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
    if (directory != nullptr && chdir(directory) != 0) _exit(126);
    if (options.standard_input_closed) close(STDIN_FILENO);
    if (options.standard_descriptors_closed) {
      close(STDIN_FILENO);
      close(STDOUT_FILENO);
      close(STDERR_FILENO);
    }
    if (options.file_size_limit) {
      const rlim_t limit = static_cast<rlim_t>(*options.file_size_limit);
      const rlimit bounds{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &bounds) != 0) _exit(126);
    }
    // SIGPIPE as a shell leaves it, not as the test process ignores it.
    signal(SIGPIPE, SIG_DFL);
    for (const int ignored : options.ignored_signals) signal(ignored, SIG_IGN);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  if (gone_ends[1] >= 0) close(gone_ends[1]);
  if (output >= 0) close(output);
  close(errors);
  if (options.signal_after) {
    const auto delay = options.signal_after->second;
    timespec pause{static_cast<time_t>(delay.count() / 1000000),
                   static_cast<long>(delay.count() % 1000000 * 1000)};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    kill(child, options.signal_after->first);
  }
  std::atomic<bool> input_written{false};
  std::atomic<bool> ended{false};
  std::thread feeder;
  if (options.standard_input) {
    close(input_ends[0]);
    feeder = std::thread([fd = input_ends[1], &options, &input_written, &ended] {
      // False once the program no longer reads.
      const auto put_all = [fd](const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
          const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
          if (put < 0 && errno == EINTR) continue;
          if (put <= 0) return false;
          done += static_cast<std::size_t>(put);
        }
        return true;
      };
      bool reading = put_all(*options.standard_input);
      input_written = true;
      if (!options.endless_input.empty())
        while (reading && !ended) reading = put_all(options.endless_input);
      else if (options.input_stays_open)
        while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      close(fd);
    });
  }
  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::rep> signalled_at{0};
  std::thread signaller;
  if (options.signal_cue) {
    signaller = std::thread([&options, &input_written, &ended, &signalled_at, child] {
      const SignalCue& cue = *options.signal_cue;
      while (!ended && !cue.when(input_written))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const Clock::time_point cued = Clock::now();
      while (!ended && Clock::now() < cued + cue.delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (ended) return;
      const Clock::time_point sent = Clock::now();
      signalled_at = sent.time_since_epoch().count();
      kill(child, cue.signal_number);
      while (!ended && Clock::now() < sent + std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!ended) kill(child, SIGKILL);
    });
  }
  ProgramRun run;
  run.output = drain(pipe_ends[0]);
  close(pipe_ends[0]);
  // The child is waited for but not reaped until the signaller is done, so
  // that its number cannot pass to another process in between.
  siginfo_t exited{};
  while (waitid(P_PID, static_cast<id_t>(child), &exited, WEXITED | WNOWAIT) != 0)
    if (errno != EINTR) throw std::runtime_error("waitid failed");
  const Clock::time_point end = Clock::now();
  ended = true;
  if (feeder.joinable()) feeder.join();
  if (signaller.joinable()) signaller.join();
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  if (signalled_at != 0)
    run.signal_to_end = std::chrono::duration_cast<std::chrono::microseconds>(
        end - Clock::time_point(Clock::duration(signalled_at.load())));
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.errors = read_file(errors_path);
  return run;
}
