// Test fixture: runs a program with its output captured.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int exit_status;  // the process's exit status, or 128 + the signal that ended it
  std::string out;  // what it wrote to standard output
  std::string err;  // what it wrote to standard error
};

// Runs `argv` in `directory` with standard input from /dev/null. Standard
// output goes to `stdout_path` when it is given (its contents are then not
// captured).
ProgramRun run_program(const std::vector<std::string>& argv, const std::string& directory,
                       const std::string& stdout_path = "");
