// Test fixture: runs a program with its standard output on a
// pseudo-terminal, as a user's shell runs it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct TerminalRun {
  bool started = false;  // false: the system gave no pseudo-terminal
  int exit_status = -1;  // the process status, or -(signal) when it was killed
  std::string output;    // everything written to the terminal
};

// Runs `program` with `arguments` in `directory`, with the variables of
// `environment` set, standard input, output and error on a new
// pseudo-terminal in raw mode (so that the terminal passes every byte on
// as written), and waits for it.
TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory,
                            const std::vector<std::pair<std::string, std::string>>& environment);
