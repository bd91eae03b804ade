// The input of the host-file layer on POSIX calls: one read-ahead window,
// filled with read(2) front to back.
#include "host_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host_file_table.h"
#include "stop_request.h"

using namespace host_file;

namespace {

// Each program reads one packet at a time: a second input opened beside it
// fails with EMFILE. The window lives here, so that opening a file
// allocates nothing.
unsigned char input_window[WINDOW_BYTES];

// The window, where no open input holds it; nullptr otherwise.
unsigned char* free_window() noexcept {
  for (const HostFile& file : open_files)
    if (file.fd >= 0 && file.buffer == input_window) return nullptr;
  return input_window;
}

// True, with errno EINTR, once a stop was asked for: the read or open in
// hand is not made, or not made again.
bool stopped() noexcept {
  if (!pkt_stop_requested()) return false;
  errno = EINTR;
  return true;
}

// Waits until a pipe, FIFO or terminal has bytes (or its end) to read,
// looking at the stop request every 50 ms: a signal that comes after the
// look but before a blocking read would otherwise be seen only when the
// writer next writes. A regular file is always readable at once, and a
// wait that fails leaves it to the read. False, with errno EINTR, once a
// stop is asked for.
bool readable_soon(const HostFile& file) noexcept {
  if (file.regular) return true;
  pollfd wait{file.fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&wait, 1, 50);
    if (stopped()) return false;
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
  }
}

// Whether the `count` bytes at `bytes` hold the end that `until` names.
bool holds_end(const unsigned char* bytes, std::size_t count, PeekUntil until) noexcept {
  if (until == PeekUntil::count || count == 0) return false;
  if (until == PeekUntil::nul) return std::memchr(bytes, '\0', count) != nullptr;
  for (std::size_t i = 0; i < count; ++i)
    if (bytes[i] == '\r' || bytes[i] == '\0') return true;
  return false;
}

// Whether an input holds bytes (or its end) to read at once, without a
// wait.
bool readable_now(const HostFile& file) noexcept {
  pollfd look{file.fd, POLLIN, 0};
  return ::poll(&look, 1, 0) > 0;
}

// Reads on at the descriptor's offset into `bytes` (room for `room`) until
// at least `wanted` bytes came, the input ended, or the bytes that came hold
// the end that `until` names; a pipe may deliver less per call than asked.
// The count read, or -1: a read that a stop request cut short, or came
// before, fails with EINTR.
std::int64_t read_on(HostFile& file, unsigned char* bytes, std::size_t wanted, std::size_t room,
                     PeekUntil until) noexcept {
  std::size_t done = 0;
  while (done < wanted && !file.at_end) {
    if (stopped() || !readable_soon(file)) return -1;
    const ssize_t got = ::read(file.fd, bytes + done, room - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) file.at_end = true;
    const bool ended = holds_end(bytes + done, static_cast<std::size_t>(got), until);
    done += static_cast<std::size_t>(got);
    if (ended) break;
  }
  return static_cast<std::int64_t>(done);
}

// Makes up to `count` bytes at the position readable in the window; the
// count available, or -1: fewer only where the input ends, or where an
// input that would have to wait for more holds the end that `until` names
// (a regular file never waits, and is read on for all `count`). The bytes
// at the position that the window already holds are kept and more read
// behind them, so that no byte of the input is read twice.
std::int64_t fill_window(HostFile& file, std::size_t count,
                         PeekUntil until = PeekUntil::count) noexcept {
  const auto offset = static_cast<std::size_t>(file.position - file.window_start);
  const std::size_t kept = file.window_size - offset;
  if (kept >= count || file.at_end) return static_cast<std::int64_t>(std::min(kept, count));
  // Where the bytes held end what the reader waits for, an input that would
  // have to wait for more gives only what has come already: as much as it
  // holds now, or, where it holds nothing, the bytes kept.
  const bool enough = !file.regular && holds_end(file.buffer + offset, kept, until);
  if (enough && !readable_now(file)) return static_cast<std::int64_t>(kept);
  // Fewer than `count` (at most BUFFER_SIZE) bytes: they and the read fit
  // in the buffer.
  open_window(file);
  if (kept > 0) std::memmove(file.buffer, file.buffer + offset, kept);
  file.window_start = file.position;
  file.window_size = kept;
  const std::int64_t got = read_on(file, file.buffer + kept, enough ? 1 : count - kept, BUFFER_SIZE,
                                   file.regular ? PeekUntil::count : until);
  if (got > 0) file.window_size += static_cast<std::size_t>(got);
  guard_window(file);
  if (got < 0) return -1;
  return static_cast<std::int64_t>(std::min(file.window_size, count));
}

// Reports a failed read of an input, keeping the first error for
// host_read_error.
std::int64_t read_failed(HostFile& file) noexcept {
  if (file.read_error == 0) file.read_error = errno != 0 ? errno : EIO;
  return -1;
}

// Takes an open descriptor as an input: blocking, so that a pipe or FIFO
// waits for its writer's bytes, and no directory.
FileHandle adopt_input(int fd) noexcept {
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // A directory opens, but holds no bytes to read: it is no file to open.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return NO_FILE;
  }
  const FileHandle handle = adopt(fd, Kind::input, 0, free_window());
  if (handle != NO_FILE) {
    open_files[handle].regular = S_ISREG(info.st_mode);
    open_files[handle].device = info.st_dev;
    open_files[handle].inode = info.st_ino;
  }
  return handle;
}

}  // namespace

FileHandle host_open_read(const char* name) noexcept {
  if (failed(HostOperation::open)) return NO_FILE;
  // Blocking, as cat opens its input: a FIFO waits for its writer. The
  // signal of a stop request cuts the wait short.
  int fd = -1;
  do {
    if (stopped()) return NO_FILE;
    fd = ::open(name, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return NO_FILE;
  return adopt_input(fd);
}

FileHandle host_open_standard_input() noexcept {
  if (failed(HostOperation::open)) return NO_FILE;
  // A descriptor of its own, so that closing the input leaves descriptor 0.
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return NO_FILE;
  return adopt_input(fd);
}

namespace {

// host_peek where the window holds fewer than the `wanted` bytes: a fill,
// which may move the window.
[[gnu::noinline]] std::int64_t peek_filling(HostFile& file, std::size_t wanted, const char** bytes,
                                            PeekUntil until) noexcept {
  const std::int64_t available = fill_window(file, wanted, until);
  if (available < 0) return read_failed(file);
  *bytes = reinterpret_cast<const char*>(file.buffer + (file.position - file.window_start));
  return available;
}

}  // namespace

std::int64_t host_peek(FileHandle handle, std::size_t count, const char** bytes,
                       PeekUntil until) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::read)) return read_failed(*file);
  if (file->kind != Kind::input) {
    errno = EBADF;
    return -1;
  }
  const std::size_t wanted = std::min(count, BUFFER_SIZE);
  const auto offset = static_cast<std::size_t>(file->position - file->window_start);
  // Mostly the window holds the bytes already: no call to fill it, and so
  // no registers to save for one.
  if (file->window_size - offset < wanted) return peek_filling(*file, wanted, bytes, until);
  *bytes = reinterpret_cast<const char*>(file->buffer + offset);
  return static_cast<std::int64_t>(wanted);
}

void host_consume(FileHandle handle, std::size_t count) noexcept {
  if (HostFile* file = file_of(handle)) file->position += static_cast<std::int64_t>(count);
}

bool host_window_holds(FileHandle handle, std::int64_t position, const char* bytes,
                       std::size_t count) noexcept {
  const HostFile* file = file_of(handle);
  // Only an input has a window.
  if (file == nullptr || file->buffer == nullptr || file->position != position) return false;
  const auto offset = static_cast<std::size_t>(position - file->window_start);
  return offset <= file->window_size && file->window_size - offset >= count &&
         reinterpret_cast<const char*>(file->buffer + offset) == bytes;
}

std::int64_t host_read(FileHandle handle, void* buffer, std::size_t count) noexcept {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const char* window = nullptr;
    const std::int64_t got = host_peek(handle, count - done, &window);
    if (got < 0) return -1;
    if (got == 0) break;
    std::memcpy(bytes + done, window, static_cast<std::size_t>(got));
    host_consume(handle, static_cast<std::size_t>(got));
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t host_tell(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::tell)) return -1;
  return file->position;
}

int host_eof(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::eof)) return -1;
  if (file->kind != Kind::input) return file->position >= file->length ? 1 : 0;
  // Behind the window: one byte more tells, read ahead with the next ones.
  const std::int64_t available = fill_window(*file, 1);
  if (available < 0) return static_cast<int>(read_failed(*file));
  return available == 0 ? 1 : 0;
}

std::int64_t host_bytes_left(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::length)) return -1;
  if (file->kind != Kind::input) {
    errno = EBADF;
    return -1;
  }
  const std::int64_t window_end = file->window_start + static_cast<std::int64_t>(file->window_size);
  std::int64_t left = window_end - file->position;
  struct stat info {};
  if (file->regular && ::fstat(file->fd, &info) == 0)
    return left + std::max<std::int64_t>(info.st_size - window_end, 0);
  // A pipe tells only by being read to its end.
  file->position = window_end;
  for (;;) {
    const std::int64_t got = fill_window(*file, BUFFER_SIZE);
    if (got < 0) return read_failed(*file);
    if (got == 0) return left;
    left += got;
    file->position += got;
  }
}

int host_read_error(FileHandle handle) noexcept {
  const HostFile* file = file_of(handle);
  return file == nullptr ? EBADF : file->read_error;
}
