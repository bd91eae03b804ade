// The real operating-system calls behind the host-file layer.
#include "system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

int open(const char* path, int flags, mode_t mode) noexcept { return ::open(path, flags, mode); }

ssize_t read(int fd, void* buffer, std::size_t count) noexcept { return ::read(fd, buffer, count); }

ssize_t write(int fd, const void* buffer, std::size_t count) noexcept {
  return ::write(fd, buffer, count);
}

off_t lseek(int fd, off_t offset, int whence) noexcept { return ::lseek(fd, offset, whence); }

int fstat_size(int fd, std::int64_t* size) noexcept {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  *size = info.st_size;
  return 0;
}

int close(int fd) noexcept { return ::close(fd); }

int unlink(const char* path) noexcept { return ::unlink(path); }

}  // namespace sys
