// Test support: the one redirection of standard output.
#include "stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Descriptor `target` made a copy of `file` opened with `flags`; the
// descriptor it had, kept for the restore.
int redirect(int target, const char* file, int flags) {
  const int saved = dup(target);
  const int fd = open(file, flags, 0600);
  if (saved < 0 || fd < 0 || dup2(fd, target) < 0) std::abort();
  close(fd);
  return saved;
}

void restore(int target, int saved) {
  if (saved < 0) return;
  dup2(saved, target);
  close(saved);
}

}  // namespace

StdoutCapture::StdoutCapture(const char* path, bool errors_too) {
  std::fflush(stdout);
  saved_out_ = path != nullptr ? redirect(STDOUT_FILENO, path, O_WRONLY | O_CREAT | O_TRUNC)
                               : redirect(STDOUT_FILENO, "/dev/null", O_WRONLY);
  if (errors_too) {
    std::fflush(stderr);
    saved_err_ = redirect(STDERR_FILENO, "/dev/null", O_WRONLY);
  }
}

StdoutCapture::~StdoutCapture() {
  std::fflush(stdout);
  restore(STDOUT_FILENO, saved_out_);
  std::fflush(stderr);
  restore(STDERR_FILENO, saved_err_);
}
