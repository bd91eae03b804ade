// A test-only seam: a build with PACKET_FAULT_INJECTION defined asks the
// test before each host-file operation whether that operation is to fail,
// and makes its system writes through the test, which may make a call
// write fewer bytes, be interrupted, or fail. Release builds compile the
// questions out.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

enum class HostOperation {
  open,
  read,
  tell,
  eof,
  length,  // what is left of an input
  inspect,
  unlink,  // host_delete
  create,
  write,
  truncate,
  close,
  sync  // fsync(2) of an output or of its directory
};

#ifdef PACKET_FAULT_INJECTION
// Defined by the test that links the fault-injection build.
bool host_fault(HostOperation operation) noexcept;
// Stands in for pwrite(2) on an output.
ssize_t host_system_write(int fd, const void* bytes, std::size_t count, off_t offset) noexcept;
#else
constexpr bool host_fault(HostOperation) noexcept { return false; }
inline ssize_t host_system_write(int fd, const void* bytes, std::size_t count,
                                 off_t offset) noexcept {
  return ::pwrite(fd, bytes, count, offset);
}
#endif
