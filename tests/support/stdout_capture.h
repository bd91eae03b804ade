// Test support: the one redirection of standard output.
#pragma once

// While it lives, standard output goes to the file `path` (created or
// emptied), or to /dev/null when `path` is nullptr; with `errors_too`,
// standard error goes to /dev/null. It allocates nothing, so that it can
// stand around a run with a failure countdown armed.
class StdoutCapture {
 public:
  explicit StdoutCapture(const char* path = nullptr, bool errors_too = false);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

 private:
  int saved_out_ = -1;
  int saved_err_ = -1;
};
