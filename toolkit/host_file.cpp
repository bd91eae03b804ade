// The host-file layer on POSIX calls: a handle is the file descriptor.
#include "host_file.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>

#include "system_calls.h"

namespace {

// Descriptors above the handle's range cannot be handed out: the file is
// closed again and the open reported as failed.
FileHandle to_handle(int fd) noexcept {
  if (fd < 0) return NO_FILE;
  if (fd > std::numeric_limits<FileHandle>::max()) {
    sys::close(fd);
    errno = EMFILE;
    return NO_FILE;
  }
  return static_cast<FileHandle>(fd);
}

}  // namespace

FileHandle host_open_read(const char* name) noexcept {
  return to_handle(sys::open(name, O_RDONLY | O_CLOEXEC, 0));
}

std::int64_t host_read(FileHandle handle, void* buffer, std::size_t count) noexcept {
  // A read may deliver less than asked (a pipe, a signal); keep reading so
  // that "up to count" means "count, unless the file ends first".
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = sys::read(handle, bytes + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t host_seek(FileHandle handle, std::int64_t position) noexcept {
  if (position < 0) {
    errno = EINVAL;
    return -1;
  }
  return sys::lseek(handle, static_cast<off_t>(position), SEEK_SET);
}

std::int64_t host_tell(FileHandle handle) noexcept { return sys::lseek(handle, 0, SEEK_CUR); }

int host_eof(FileHandle handle) noexcept {
  const std::int64_t position = host_tell(handle);
  if (position < 0) return -1;
  const std::int64_t length = host_length(handle);
  if (length < 0) return -1;
  return position >= length ? 1 : 0;
}

std::int64_t host_length(FileHandle handle) noexcept {
  std::int64_t size = 0;
  if (sys::fstat_size(handle, &size) != 0) return -1;
  return size;
}

int host_close(FileHandle handle) noexcept { return sys::close(handle) == 0 ? 0 : -1; }

int host_delete(const char* name) noexcept { return sys::unlink(name) == 0 ? 0 : -1; }

FileHandle host_create(const char* name) noexcept {
  return to_handle(
      sys::open(name, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
}

std::int64_t host_write(FileHandle handle, const void* buffer, std::size_t count) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = sys::write(handle, bytes + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (put == 0) {
      errno = ENOSPC;
      return -1;
    }
    done += static_cast<std::size_t>(put);
  }
  return static_cast<std::int64_t>(done);
}
