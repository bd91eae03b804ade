// The host-file layer on POSIX calls, with one buffer per open file.
#include "host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "fault_injection.h"

namespace {

// Large enough that reading costs one system call per 64 KiB, small enough
// that memory stays flat whatever the size of the packet.
constexpr std::size_t BUFFER_SIZE = 64 * 1024;

// Bytes kept of the end of the output as last flushed, so that a failed
// flush can put them back. Writers step back by at most a few bytes from the
// end before they write on.
constexpr std::size_t TAIL_SIZE = 16;

constexpr int MAX_OPEN_FILES = 32;

struct HostFile {
  int fd = -1;
  bool output = false;
  std::int64_t position = 0;      // the logical position
  std::int64_t length = 0;        // as known here, buffered writes included
  std::int64_t window_start = 0;  // file offset of buffer[0]
  // Input: the bytes read ahead. Output: the bytes not yet on disk, up to the
  // furthest byte written.
  std::vector<unsigned char> buffer;
  // Output only: the length on disk after the last good flush, and its tail.
  std::int64_t flushed_length = 0;
  unsigned char tail[TAIL_SIZE] = {};
  // Output only: the file as it stood at the last host_commit, which a
  // failed operation puts back.
  std::int64_t committed_length = 0;
  unsigned char committed_tail[TAIL_SIZE] = {};
};

// The open files, by handle. Only this layer touches them.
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

FileHandle adopt(int fd, bool output) noexcept {
  if (fd < 0) return NO_FILE;
  for (FileHandle handle = 0; handle < MAX_OPEN_FILES; ++handle) {
    HostFile& file = open_files[handle];
    if (file.fd >= 0) continue;
    file = HostFile{};
    file.fd = fd;
    file.output = output;
    try {
      file.buffer.reserve(BUFFER_SIZE);
    } catch (const std::bad_alloc&) {
      // Without a buffer every operation goes to the disk directly.
    }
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

// Remembers the end of the output after `count` bytes went to disk at
// `offset`: the new length and its last TAIL_SIZE bytes.
void note_flushed(HostFile& file, const unsigned char* bytes, std::size_t count,
                  std::int64_t offset) noexcept {
  const std::int64_t old_length = file.flushed_length;
  const std::int64_t new_length = std::max(old_length, offset + static_cast<std::int64_t>(count));
  unsigned char tail[TAIL_SIZE] = {};
  const std::int64_t tail_start = new_length - static_cast<std::int64_t>(TAIL_SIZE);
  for (std::size_t i = 0; i < TAIL_SIZE; ++i) {
    const std::int64_t at = tail_start + static_cast<std::int64_t>(i);
    if (at >= offset && at < offset + static_cast<std::int64_t>(count))
      tail[i] = bytes[at - offset];
    else if (at >= old_length - static_cast<std::int64_t>(TAIL_SIZE) && at >= 0 && at < old_length)
      tail[i] = file.tail[at - (old_length - static_cast<std::int64_t>(TAIL_SIZE))];
  }
  std::memcpy(file.tail, tail, TAIL_SIZE);
  file.flushed_length = new_length;
}

// Puts the output back as it was after the last good flush: what a failed
// write added is cut off, and the kept tail rewritten over what it changed.
void restore_flushed(HostFile& file, std::int64_t offset) noexcept {
  const int saved = errno;
  if (::ftruncate(file.fd, file.flushed_length) == 0 && offset < file.flushed_length) {
    const std::int64_t tail_start =
        std::max<std::int64_t>(0, file.flushed_length - static_cast<std::int64_t>(TAIL_SIZE));
    const std::int64_t from = std::max(offset, tail_start);
    const std::int64_t skip = from - (file.flushed_length - static_cast<std::int64_t>(TAIL_SIZE));
    write_at(file.fd, file.tail + skip, static_cast<std::size_t>(file.flushed_length - from), from);
  }
  file.length = file.flushed_length;
  file.committed_length = file.flushed_length;
  std::memcpy(file.committed_tail, file.tail, TAIL_SIZE);
  errno = saved;
}

// The byte at `at` of the output as it stands, buffered bytes over the
// bytes on disk; 0 where it is not known here.
unsigned char current_byte(const HostFile& file, std::int64_t at) noexcept {
  const std::int64_t in_window = at - file.window_start;
  if (in_window >= 0 && in_window < static_cast<std::int64_t>(file.buffer.size()))
    return file.buffer[static_cast<std::size_t>(in_window)];
  const std::int64_t in_tail = at - (file.flushed_length - static_cast<std::int64_t>(TAIL_SIZE));
  if (in_tail >= 0 && at < file.flushed_length) return file.tail[in_tail];
  return 0;
}

void note_committed(HostFile& file) noexcept {
  file.committed_length = file.length;
  const std::int64_t tail_start = file.length - static_cast<std::int64_t>(TAIL_SIZE);
  for (std::size_t i = 0; i < TAIL_SIZE; ++i) {
    const std::int64_t at = tail_start + static_cast<std::int64_t>(i);
    file.committed_tail[i] = at >= 0 ? current_byte(file, at) : 0;
  }
}

// Puts the output back as it stood at the last host_commit: the bytes
// buffered behind it are dropped, and its tail is put back over what later
// writes changed, in the buffer or, after a flush since, on disk.
void roll_back(HostFile& file) noexcept {
  if (!file.output) return;
  const int saved = errno;
  const std::int64_t end = file.committed_length;
  if (end <= file.window_start)
    file.buffer.clear();
  else if (end - file.window_start < static_cast<std::int64_t>(file.buffer.size()))
    file.buffer.resize(static_cast<std::size_t>(end - file.window_start));
  const std::int64_t tail_start = end - static_cast<std::int64_t>(TAIL_SIZE);
  for (std::size_t i = 0; i < TAIL_SIZE; ++i) {
    const std::int64_t at = tail_start + static_cast<std::int64_t>(i);
    const std::int64_t in_window = at - file.window_start;
    if (at < 0) continue;
    if (in_window >= 0 && in_window < static_cast<std::int64_t>(file.buffer.size()))
      file.buffer[static_cast<std::size_t>(in_window)] = file.committed_tail[i];
    else if (at < file.flushed_length)
      write_at(file.fd, file.committed_tail + i, 1, at);
  }
  if (file.flushed_length > end && ::ftruncate(file.fd, end) == 0) {
    file.flushed_length = end;
    std::memcpy(file.tail, file.committed_tail, TAIL_SIZE);
  }
  file.length = end;
  file.position = std::min(file.position, end);
  errno = saved;
}

// Reports a failed operation on the output: the file goes back to its state
// at the last host_commit, so that it never keeps half of what came after.
template <typename Result>
Result output_failed(HostFile* file, Result result) noexcept {
  if (file != nullptr) roll_back(*file);
  return result;
}

// Writes `count` bytes at `offset` to disk, or puts the file back.
bool write_through(HostFile& file, const unsigned char* bytes, std::size_t count,
                   std::int64_t offset) noexcept {
  if (count == 0) return true;
  if (!write_at(file.fd, bytes, count, offset)) {
    restore_flushed(file, offset);
    return false;
  }
  note_flushed(file, bytes, count, offset);
  return true;
}

bool flush(HostFile& file) noexcept {
  if (!file.output || file.buffer.empty()) return true;
  const bool good = write_through(file, file.buffer.data(), file.buffer.size(), file.window_start);
  file.buffer.clear();
  return good;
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
  const FileHandle handle = adopt(fd, false);
  if (handle != NO_FILE) open_files[handle].length = info.st_size;
  return handle;
}

std::int64_t host_read(FileHandle handle, void* buffer, std::size_t count) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::read)) return -1;
  if (file->output && !flush(*file)) return -1;
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t in_window = file->position - file->window_start;
    const auto buffered = static_cast<std::int64_t>(file->buffer.size());
    if (!file->output && in_window >= 0 && in_window < buffered) {
      const std::size_t take = std::min(count - done, static_cast<std::size_t>(buffered - in_window));
      std::memcpy(bytes + done, file->buffer.data() + in_window, take);
      done += take;
      file->position += static_cast<std::int64_t>(take);
      continue;
    }
    const std::size_t wanted = count - done;
    if (file->output || wanted >= file->buffer.capacity()) {
      const std::int64_t got = read_at(file->fd, bytes + done, wanted, file->position);
      if (got < 0) return -1;
      done += static_cast<std::size_t>(got);
      file->position += got;
      file->length = std::max(file->length, file->position);
      break;
    }
    file->buffer.resize(file->buffer.capacity());
    const std::int64_t got = read_at(file->fd, file->buffer.data(), file->buffer.size(), file->position);
    file->buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    file->window_start = file->position;
    if (got < 0) return -1;
    if (got == 0) break;
    file->length = std::max(file->length, file->position + got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t host_seek(FileHandle handle, std::int64_t position) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::seek)) return output_failed(file, std::int64_t{-1});
  if (position < 0) {
    errno = EINVAL;
    return output_failed(file, std::int64_t{-1});
  }
  file->position = position;
  return position;
}

std::int64_t host_tell(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::tell)) return output_failed(file, std::int64_t{-1});
  return file->position;
}

int host_eof(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::eof)) return -1;
  if (file->position < file->length) return 0;
  // At the end as last known: ask the disk, in case the file has grown.
  struct stat info {};
  if (!file->output) {
    if (::fstat(file->fd, &info) != 0) return -1;
    file->length = info.st_size;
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
  const bool closed = !failed(HostOperation::close) && ::close(file->fd) == 0;
  if (!closed && file->fd >= 0) ::close(file->fd);  // an injected failure still releases it
  *file = HostFile{};
  return flushed && closed ? 0 : -1;
}

int host_delete(const char* name) noexcept {
  if (failed(HostOperation::remove)) return -1;
  return ::unlink(name) == 0 ? 0 : -1;
}

FileHandle host_create(const char* name) noexcept {
  if (failed(HostOperation::create)) return NO_FILE;
  return adopt(::open(name, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666), true);
}

std::int64_t host_write(FileHandle handle, const void* buffer, std::size_t count) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::write)) return output_failed(file, std::int64_t{-1});
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const auto buffered = static_cast<std::int64_t>(file->buffer.size());
  const std::int64_t offset = file->position - file->window_start;
  if (!file->output || file->buffer.empty() || offset < 0 || offset > buffered) {
    // Not contiguous with the buffered bytes: they go first.
    if (!flush(*file)) return output_failed(file, std::int64_t{-1});
    file->window_start = file->position;
  }
  const auto at = static_cast<std::size_t>(file->position - file->window_start);
  try {
    if (at + count > file->buffer.size()) file->buffer.resize(at + count);
    std::memcpy(file->buffer.data() + at, bytes, count);
  } catch (const std::bad_alloc&) {
    // No memory to gather the bytes: write them through.
    if (!flush(*file) || !write_through(*file, bytes, count, file->position))
      return output_failed(file, std::int64_t{-1});
  }
  file->position += static_cast<std::int64_t>(count);
  file->length = std::max(file->length, file->position);
  return static_cast<std::int64_t>(count);
}

int host_commit(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::commit)) return output_failed(file, -1);
  note_committed(*file);
  if (file->buffer.size() < BUFFER_SIZE) return 0;
  return flush(*file) ? 0 : -1;
}
