// Test fixture: a program run on a pseudo-terminal.
#include "run_on_terminal.h"

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory,
                            const std::vector<std::pair<std::string, std::string>>& environment) {
  TerminalRun run;
  termios mode{};
  cfmakeraw(&mode);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, &mode, nullptr);
  if (child < 0) return run;
  run.started = true;
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The terminal's side reads until the program's side is closed by its
  // exit (EIO on Linux).
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(terminal);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}
