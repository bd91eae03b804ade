// Test fixture: runs a program as a child process with its output captured.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  int exit_status = -1;  // the process status, or -(signal) when it was killed
  std::string output;    // everything written to standard output
  std::string errors;    // everything written to standard error
  // From the signal of RunOptions::signal_cue to the program's end.
  std::chrono::microseconds signal_to_end{-1};
};

// When a signal goes to the program: once `when` yields true (asked every
// millisecond, told whether all of RunOptions::standard_input has gone into
// the pipe), and `delay` after that. A program still running 20 s after the
// signal is killed (SIGKILL), so that a hang fails a test instead of
// stopping it.
struct SignalCue {
  int signal_number;
  std::function<bool(bool input_written)> when;
  std::chrono::milliseconds delay{0};
};

struct RunOptions {
  std::string directory = {};    // where it runs; empty: here
  std::string stdout_path = {};  // standard output goes to this file, uncaptured
  // Standard output is a pipe whose reader is gone: every write to it fails
  // with EPIPE, and raises SIGPIPE.
  bool stdout_reader_gone = false;
  std::optional<long> file_size_limit = {};  // RLIMIT_FSIZE in bytes, SIGXFSZ at its default
  bool standard_descriptors_closed = false;  // it starts with descriptors 0, 1 and 2 closed
  bool standard_input_closed = false;        // it starts with descriptor 0 closed
  // A signal sent to it this long after its start.
  std::optional<std::pair<int, std::chrono::microseconds>> signal_after = {};
  // Signals it starts with set to be ignored, as a shell's `trap ''` or a
  // background job leaves them; set before the exec, so that no signal
  // sent meanwhile can come first.
  std::vector<int> ignored_signals = {};
  std::vector<std::pair<std::string, std::string>> environment = {};  // set variables
  std::vector<std::string> removed_environment = {};                  // variables not passed on
  std::optional<std::string> standard_input = {};  // fed through a pipe; none: /dev/null
  // Behind standard_input: these bytes over and over, until the program
  // ends; or, where empty and input_stays_open, nothing more, with the pipe
  // kept open until the program ends (a stalled writer).
  std::string endless_input = {};
  bool input_stays_open = false;
  std::optional<SignalCue> signal_cue = {};
};

// Runs `program` with `arguments`, standard input from /dev/null or a pipe,
// and waits for it.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const RunOptions& options = {});
