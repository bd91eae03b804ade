// The operating-system calls that the host-file layer makes. Every call goes
// through here, so that a test build can link its own definitions in place
// of system_calls_posix.cpp and make any chosen call fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace sys {

int open(const char* path, int flags, mode_t mode) noexcept;
ssize_t read(int fd, void* buffer, std::size_t count) noexcept;
ssize_t write(int fd, const void* buffer, std::size_t count) noexcept;
off_t lseek(int fd, off_t offset, int whence) noexcept;
int fstat_size(int fd, std::int64_t* size) noexcept;  // 0, or -1 with errno
int close(int fd) noexcept;
int unlink(const char* path) noexcept;

}  // namespace sys
