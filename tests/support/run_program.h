// Test fixture: runs a program as a child process with its output captured.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  int exit_status = -1;  // the process status, or -(signal) when it was killed
  std::string output;    // everything written to standard output
  std::string errors;    // everything written to standard error
};

struct RunOptions {
  std::string directory = {};                // where it runs; empty: here
  std::string stdout_path = {};              // standard output goes to this file, uncaptured
  std::optional<long> file_size_limit = {};  // RLIMIT_FSIZE in bytes, SIGXFSZ at its default
  bool standard_descriptors_closed = false;  // it starts with descriptors 0, 1 and 2 closed
  // A signal sent to it this long after its start.
  std::optional<std::pair<int, std::chrono::microseconds>> signal_after = {};
  // Signals it starts with set to be ignored, as a shell's `trap ''` or a
  // background job leaves them; set before the exec, so that no signal
  // sent meanwhile can come first.
  std::vector<int> ignored_signals = {};
  std::vector<std::pair<std::string, std::string>> environment = {};  // set variables
  std::vector<std::string> removed_environment = {};                  // variables not passed on
  std::optional<std::string> standard_input = {};  // fed through a pipe; none: /dev/null
};

// Runs `program` with `arguments`, standard input from /dev/null or a pipe,
// and waits for it.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const RunOptions& options = {});
