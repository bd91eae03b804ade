// Test support for the converter: running a program as a child process and
// building type 2 bytes by hand from the record layouts.
#include "test_converter_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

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
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment_texts;
  for (char** entry = environ; *entry != nullptr; ++entry) environment_texts.emplace_back(*entry);
  for (const auto& [name, value] : options.environment)
    environment_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : environment_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Standard output goes to a pipe, which the file-size limit does not
    // reach: only the converter's output file meets it.
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    if (options.file_size_limit) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const rlim_t limit = static_cast<rlim_t>(*options.file_size_limit);
      const rlimit bounds{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &bounds) != 0) _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  ProgramRun run;
  run.output = drain(pipe_ends[0]);
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

std::string without_errno(const std::string& text) {
  static const std::string MARK = "errno = ";
  std::string result;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(MARK, from)) != std::string::npos;) {
    result.append(text, from, at + MARK.size() - from);
    result += 'N';
    from = at + MARK.size();
    if (from < text.size() && text[from] == '-') ++from;
    while (from < text.size() && text[from] >= '0' && text[from] <= '9') ++from;
  }
  result.append(text, from, std::string::npos);
  return result;
}

std::string le16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string field(const std::string& text, std::size_t width) {
  std::string bytes = text.substr(0, width);
  bytes.resize(width, '\0');
  return bytes;
}

std::string packet_header(const Type2Address& origin, const Type2Address& destination,
                          const std::string& password) {
  std::string bytes;
  bytes += le16(origin.node);             // 0
  bytes += le16(destination.node);        // 2
  bytes += le16(origin.point);            // 4
  bytes += le16(destination.point);       // 6
  bytes += std::string(8, '\0');          // 8: reserved
  bytes += le16(2) + le16(2);             // 16: sub_version, version
  bytes += le16(origin.net);              // 20
  bytes += le16(destination.net);         // 22
  bytes += std::string(2, '\0');          // 24: product_code, revision
  bytes += field(password, 8);            // 26
  bytes += le16(origin.zone);             // 34
  bytes += le16(destination.zone);        // 36
  bytes += field(origin.domain, 8);       // 38
  bytes += field(destination.domain, 8);  // 46
  bytes += std::string(4, '\0');          // 54: product_data
  if (bytes.size() != 58) throw std::logic_error("packet header is not 58 bytes");
  return bytes;
}

std::string packed_message(const PackedFields& fields) {
  if (fields.date_time.size() != 19) throw std::logic_error("date text is not 19 characters");
  std::string bytes = le16(2);
  bytes += le16(fields.orig_node) + le16(fields.dest_node);
  bytes += le16(fields.orig_net) + le16(fields.dest_net);
  bytes += le16(fields.attribute) + le16(0);
  bytes += fields.date_time + '\0';
  bytes += fields.to_user + '\0';
  bytes += fields.from_user + '\0';
  bytes += fields.subject + '\0';
  return bytes;
}
