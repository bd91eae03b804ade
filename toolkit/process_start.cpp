// Standard descriptors and SIGXFSZ, set up before any file is opened.
#include "process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool pkt_start_process() noexcept {
  // A closed descriptor is found by its EBADF, which is no failure of the
  // run: the error report must not show it.
  const int saved_errno = errno;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one closed.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = ::dup2(opened, fd) == fd;
      ::close(opened);
      if (!moved) return false;
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  errno = saved_errno;
  return true;
}

bool pkt_output_complete() noexcept { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }
