// The host-file layer on POSIX calls, with one buffer per open file.
#include "host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "fault_injection.h"

#if defined(__SANITIZE_ADDRESS__)
#define HOST_FILE_POISONS_BUFFERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_FILE_POISONS_BUFFERS 1
#endif
#endif
#ifdef HOST_FILE_POISONS_BUFFERS
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Large enough that reading costs one system call per 64 KiB, small enough
// that memory stays flat whatever the size of the packet.
constexpr std::size_t BUFFER_SIZE = 64 * 1024;

// An output is flushed once its pending bytes reach this: fewer and larger
// writes cost the system markedly less than 64 KiB ones at the odd offsets
// where messages end. The builds for the failure tests and the fuzzers set
// a smaller one, so that their packets of a few hundred KiB reach the disk
// several times.
#ifdef PACKET_FLUSH_SIZE
constexpr std::size_t FLUSH_SIZE = PACKET_FLUSH_SIZE;
#else
constexpr std::size_t FLUSH_SIZE = 512 * 1024;
#endif

// Bytes kept of the end of the output as it stood at a flush and at a
// commit, so that a failure can put them back. Writers step back by at most
// a few bytes from the end before they write on.
constexpr std::size_t TAIL_SIZE = 16;

constexpr int MAX_OPEN_FILES = 8;

struct OutputState {
  // The bytes not yet on disk, from file offset `start` up to the furthest
  // byte written: in the file's own buffer, or on the heap once one hook
  // writes more than that holds.
  unsigned char* bytes = nullptr;
  std::unique_ptr<unsigned char[]> grown;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::int64_t start = 0;
  // The length on disk after the last good flush, and its last bytes.
  std::int64_t flushed_length = 0;
  unsigned char flushed_tail[TAIL_SIZE] = {};
  // The file as it stood at the last host_commit, which a failed operation
  // puts back.
  std::int64_t committed_length = 0;
  unsigned char committed_tail[TAIL_SIZE] = {};
};

struct HostFile {
  int fd = -1;
  bool output = false;
  std::int64_t position = 0;  // the logical position
  std::int64_t length = 0;    // as known here, buffered writes included
  // Input: the bytes read ahead, from file offset window_start.
  std::int64_t window_start = 0;
  std::size_t window_size = 0;
  OutputState out;
  // The read-ahead window of an input, the pending bytes of an output. An
  // output is flushed at the end of the hook that took it past FLUSH_SIZE,
  // so twice that holds what any hook but a huge one writes.
  unsigned char buffer[2 * std::max(BUFFER_SIZE, FLUSH_SIZE)];
};

// The open files, by handle. Only this layer touches them; their buffers
// live here, so that opening and writing a file allocate nothing.
HostFile open_files[MAX_OPEN_FILES];

HostFile* file_of(FileHandle handle) noexcept {
  if (handle < 0 || handle >= MAX_OPEN_FILES || open_files[handle].fd < 0) {
    errno = EBADF;
    return nullptr;
  }
  return &open_files[handle];
}

bool failed(HostOperation operation) noexcept {
  if (!host_fault(operation)) return false;
  errno = EIO;
  return true;
}

// An input's buffer holds nothing of the file behind its window: under the
// address sanitizer a read there (past the bytes a peek made available) is
// reported, instead of passing on stale bytes of an earlier window or file.
// The whole buffer is open again before it is filled and when the slot is
// released.
void open_buffer(HostFile& file) noexcept {
#ifdef HOST_FILE_POISONS_BUFFERS
  ASAN_UNPOISON_MEMORY_REGION(file.buffer, sizeof file.buffer);
#else
  static_cast<void>(file);
#endif
}

void guard_window(HostFile& file) noexcept {
#ifdef HOST_FILE_POISONS_BUFFERS
  ASAN_POISON_MEMORY_REGION(file.buffer + file.window_size, sizeof file.buffer - file.window_size);
#else
  static_cast<void>(file);
#endif
}

void release(HostFile& file) noexcept {
  file.fd = -1;
  file.output = false;
  file.position = file.length = file.window_start = 0;
  file.window_size = 0;
  file.out = OutputState{};
  open_buffer(file);
}

FileHandle adopt(int fd, bool output, std::int64_t length) noexcept {
  if (fd < 0) return NO_FILE;
  for (FileHandle handle = 0; handle < MAX_OPEN_FILES; ++handle) {
    HostFile& file = open_files[handle];
    if (file.fd >= 0) continue;
    release(file);
    file.fd = fd;
    file.output = output;
    file.length = length;
    file.out.bytes = file.buffer;
    file.out.capacity = sizeof file.buffer;
    return handle;
  }
  ::close(fd);
  errno = EMFILE;
  return NO_FILE;
}

// pread/pwrite of all the bytes, unless the file ends (reads) or an error
// comes first. The count done, or -1.
std::int64_t read_at(int fd, unsigned char* bytes, std::size_t count, std::int64_t offset) noexcept {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

bool write_at(int fd, const unsigned char* bytes, std::size_t count, std::int64_t offset) noexcept {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// --- input ---------------------------------------------------------------

// Makes up to `count` bytes at the position readable in the window; the
// count available (fewer only where the file ends), or -1. The bytes at the
// position that the window already holds are kept and the next BUFFER_SIZE
// bytes read behind them, so that no byte of the file is read twice.
std::int64_t fill_window(HostFile& file, std::size_t count) noexcept {
  const std::int64_t offset = file.position - file.window_start;
  if (offset >= 0 && static_cast<std::size_t>(offset) + count <= file.window_size)
    return static_cast<std::int64_t>(count);
  // Fewer than `count` (at most BUFFER_SIZE) bytes: they and the read fit
  // in the buffer.
  const std::size_t kept =
      offset >= 0 && static_cast<std::size_t>(offset) < file.window_size
          ? file.window_size - static_cast<std::size_t>(offset)
          : 0;
  open_buffer(file);
  if (kept > 0) std::memmove(file.buffer, file.buffer + offset, kept);
  const std::int64_t got = read_at(file.fd, file.buffer + kept, BUFFER_SIZE,
                                   file.position + static_cast<std::int64_t>(kept));
  if (got < 0) {
    file.window_size = 0;
    guard_window(file);
    return -1;
  }
  file.window_start = file.position;
  file.window_size = kept + static_cast<std::size_t>(got);
  guard_window(file);
  const auto available = static_cast<std::int64_t>(file.window_size);
  file.length = std::max(file.length, file.position + available);
  return std::min<std::int64_t>(available, static_cast<std::int64_t>(count));
}

// --- output --------------------------------------------------------------

std::int64_t pending_end(const HostFile& file) noexcept {
  return file.out.start + static_cast<std::int64_t>(file.out.size);
}

// Remembers the last TAIL_SIZE bytes of the output as it stands now, whose
// length is `length`, in `tail`.
void keep_tail(const HostFile& file, std::int64_t length, const unsigned char* old_tail,
               std::int64_t old_length, unsigned char* tail) noexcept {
  unsigned char kept[TAIL_SIZE] = {};
  const auto tail_size = static_cast<std::int64_t>(TAIL_SIZE);
  if (length - tail_size >= file.out.start && length <= pending_end(file)) {
    // The usual case: the whole tail is pending.
    std::memcpy(tail, file.out.bytes + (length - tail_size - file.out.start), TAIL_SIZE);
    return;
  }
  for (std::int64_t i = 0; i < tail_size; ++i) {
    const std::int64_t at = length - tail_size + i;
    if (at < 0) continue;
    if (at >= file.out.start && at < pending_end(file))
      kept[i] = file.out.bytes[static_cast<std::size_t>(at - file.out.start)];
    else if (at >= old_length - tail_size && at < old_length)
      kept[i] = old_tail[at - (old_length - tail_size)];
  }
  std::memcpy(tail, kept, TAIL_SIZE);
}

// Puts the disk back as it was after the last good flush: what a failed
// write added is cut off, and the kept tail rewritten over what it changed.
void restore_flushed(HostFile& file) noexcept {
  OutputState& out = file.out;
  const int saved = errno;
  const auto tail_size = static_cast<std::int64_t>(TAIL_SIZE);
  if (::ftruncate(file.fd, out.flushed_length) == 0 && out.start < out.flushed_length) {
    const std::int64_t from = std::max({out.start, out.flushed_length - tail_size, std::int64_t{0}});
    write_at(file.fd, out.flushed_tail + (from - (out.flushed_length - tail_size)),
             static_cast<std::size_t>(out.flushed_length - from), from);
  }
  out.size = 0;
  file.length = out.flushed_length;
  out.committed_length = out.flushed_length;
  std::memcpy(out.committed_tail, out.flushed_tail, TAIL_SIZE);
  errno = saved;
}

// Writes the pending bytes to disk; on failure the disk is put back.
bool flush(HostFile& file) noexcept {
  OutputState& out = file.out;
  if (!file.output || out.size == 0) return true;
  if (!write_at(file.fd, out.bytes, out.size, out.start)) {
    restore_flushed(file);
    return false;
  }
  const std::int64_t length = std::max(out.flushed_length, pending_end(file));
  keep_tail(file, length, out.flushed_tail, out.flushed_length, out.flushed_tail);
  out.flushed_length = length;
  out.size = 0;
  return true;
}

// Puts the output back as it stood at the last host_commit: the bytes
// pending behind it are dropped, and its tail is put back over what later
// writes changed, pending or, after a flush since, on disk.
void roll_back(HostFile& file) noexcept {
  OutputState& out = file.out;
  const int saved = errno;
  const std::int64_t end = out.committed_length;
  if (end <= out.start)
    out.size = 0;
  else
    out.size = std::min(out.size, static_cast<std::size_t>(end - out.start));
  const auto tail_size = static_cast<std::int64_t>(TAIL_SIZE);
  for (std::int64_t i = 0; i < tail_size; ++i) {
    const std::int64_t at = end - tail_size + i;
    if (at < 0) continue;
    if (at >= out.start && at < pending_end(file))
      out.bytes[static_cast<std::size_t>(at - out.start)] = out.committed_tail[i];
    else if (at < out.flushed_length)
      write_at(file.fd, out.committed_tail + i, 1, at);
  }
  if (out.flushed_length > end && ::ftruncate(file.fd, end) == 0) {
    out.flushed_length = end;
    std::memcpy(out.flushed_tail, out.committed_tail, TAIL_SIZE);
  }
  file.length = end;
  file.position = std::min(file.position, end);
  errno = saved;
}

// Reports a failed operation: an output goes back to its state at the last
// host_commit, so that it never keeps half of what came after.
std::int64_t output_failed(HostFile& file) noexcept {
  if (file.output) roll_back(file);
  return -1;
}

// Room for `size` pending bytes; false when memory is exhausted.
bool reserve_pending(OutputState& out, std::size_t size) noexcept {
  if (size <= out.capacity) return true;
  const std::size_t capacity = std::max(size, out.capacity * 2);
  std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[capacity]);
  if (!grown) return false;
  if (out.size > 0) std::memcpy(grown.get(), out.bytes, out.size);
  out.grown = std::move(grown);
  out.bytes = out.grown.get();
  out.capacity = capacity;
  return true;
}

}  // namespace

FileHandle host_open_read(const char* name) noexcept {
  if (failed(HostOperation::open)) return NO_FILE;
  // Not blocking: a FIFO without a writer reads as empty instead of hanging
  // the open.
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return NO_FILE;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // A directory opens, but holds no bytes to read: it is no file to open.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return NO_FILE;
  }
  return adopt(fd, false, info.st_size);
}

std::int64_t host_peek(FileHandle handle, std::size_t count, const char** bytes) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::read)) return -1;
  if (file->output) {
    errno = EBADF;
    return -1;
  }
  const std::int64_t available = fill_window(*file, std::min(count, BUFFER_SIZE));
  if (available >= 0)
    *bytes = reinterpret_cast<const char*>(file->buffer + (file->position - file->window_start));
  return available;
}

void host_consume(FileHandle handle, std::size_t count) noexcept {
  if (HostFile* file = file_of(handle)) file->position += static_cast<std::int64_t>(count);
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

std::int64_t host_seek(FileHandle handle, std::int64_t position) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::seek)) return output_failed(*file);
  if (position < 0) {
    errno = EINVAL;
    return output_failed(*file);
  }
  file->position = position;
  return position;
}

std::int64_t host_tell(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::tell)) return output_failed(*file);
  return file->position;
}

int host_eof(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::eof)) return -1;
  if (file->position < file->length) return 0;
  // At the end as last known: ask the disk, in case the file has grown.
  if (!file->output) {
    struct stat info {};
    if (::fstat(file->fd, &info) != 0) return -1;
    file->length = std::max<std::int64_t>(file->length, info.st_size);
  }
  return file->position >= file->length ? 1 : 0;
}

std::int64_t host_length(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::length)) return -1;
  return file->length;
}

int host_close(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  const bool flushed = !failed(HostOperation::commit) && flush(*file);
  const bool injected = failed(HostOperation::close);
  // An injected failure still releases the descriptor.
  const bool closed = ::close(file->fd) == 0 && !injected;
  release(*file);
  return flushed && closed ? 0 : -1;
}

int host_delete(const char* name) noexcept {
  if (failed(HostOperation::remove)) return -1;
  return ::unlink(name) == 0 ? 0 : -1;
}

FileHandle host_create(const char* name) noexcept {
  if (failed(HostOperation::create)) return NO_FILE;
  return adopt(::open(name, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666), true, 0);
}

std::int64_t host_write(FileHandle handle, const void* buffer, std::size_t count) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::write) || !file->output) return output_failed(*file);
  OutputState& out = file->out;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  if (out.size == 0) {
    out.start = file->position;
  } else if (file->position < out.start || file->position > pending_end(*file)) {
    // Not contiguous with the pending bytes: they go first.
    if (!flush(*file)) return output_failed(*file);
    out.start = file->position;
  }
  const auto at = static_cast<std::size_t>(file->position - out.start);
  // Without room for the bytes the write fails: writing them through would
  // bring the disk to a state in the middle of a hook.
  if (!reserve_pending(out, at + count)) {
    errno = ENOMEM;
    return output_failed(*file);
  }
  std::memcpy(out.bytes + at, bytes, count);
  out.size = std::max(out.size, at + count);
  file->position += static_cast<std::int64_t>(count);
  file->length = std::max(file->length, file->position);
  return static_cast<std::int64_t>(count);
}

int host_commit(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::commit)) return static_cast<int>(output_failed(*file));
  if (!file->output) return 0;
  OutputState& out = file->out;
  keep_tail(*file, file->length, out.flushed_tail, out.flushed_length, out.committed_tail);
  out.committed_length = file->length;
  if (out.size < FLUSH_SIZE) return 0;
  return flush(*file) ? 0 : -1;
}
