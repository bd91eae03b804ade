// The host-file layer on POSIX calls, with a read-ahead window for the
// input. Inputs are read with read(2), front to back.
#include "host_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fault_injection.h"
#include "stop_request.h"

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
constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

constexpr int MAX_OPEN_FILES = 8;

// ".XXXXXXXX.tarvik" and "XXXXXXXX.pkt", with their NULs.
constexpr std::size_t HIDDEN_NAME_SIZE = 17;
constexpr std::size_t PACKET_NAME_SIZE = 13;

// How many numbers a reservation tries before it gives up (EEXIST): a
// directory holding this many packets in a row is not waiting for more.
constexpr std::uint32_t MOST_NUMBERS_TRIED = 65536;

// The bytes of one input's read-ahead window: the bytes kept of the last
// one, and a whole read behind them.
constexpr std::size_t WINDOW_BYTES = 2 * BUFFER_SIZE;

// Outputs are written straight through and need no window; an input needs
// one, and each program reads one packet at a time: a second input opened
// beside it fails with EMFILE. The window lives here, so that opening a file
// allocates nothing.
constexpr int MAX_OPEN_INPUTS = 1;
unsigned char input_windows[MAX_OPEN_INPUTS][WINDOW_BYTES];

struct HostFile {
  int fd = -1;
  bool output = false;
  std::int64_t position = 0;  // the logical position
  std::int64_t length = 0;    // as known here
  // Which file an input is, so that no output replaces it.
  dev_t device = 0;
  ino_t inode = 0;
  // An output made without a name, which host_publish has yet to give it.
  bool unnamed = false;
  // An output written under a hidden name, in the directory open here
  // (see host_reserve_packet); an empty name for every other file.
  int directory_fd = -1;
  char hidden_name[HIDDEN_NAME_SIZE] = {};
  // Input: the bytes read ahead, from file offset window_start. The input
  // is read front to back, never positioned, so that pipes work: the
  // descriptor's own offset is always the window's end.
  std::int64_t window_start = 0;
  std::size_t window_size = 0;
  bool at_end = false;   // a read found the end
  bool regular = false;  // a regular file, whose length the system knows
  int read_error = 0;    // errno of the first failed read, 0 while none
  // The input's read-ahead window, one of input_windows; none for an output.
  unsigned char* buffer = nullptr;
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

// An input's buffer holds nothing of the file behind its window: under the
// address sanitizer a read there (past the bytes a peek made available) is
// reported, instead of passing on stale bytes of an earlier window or file.
// The whole buffer is open again before it is filled and when the slot is
// released.
void open_buffer(HostFile& file) noexcept {
#ifdef HOST_FILE_POISONS_BUFFERS
  if (file.buffer != nullptr) ASAN_UNPOISON_MEMORY_REGION(file.buffer, WINDOW_BYTES);
#else
  static_cast<void>(file);
#endif
}

void guard_window(HostFile& file) noexcept {
#ifdef HOST_FILE_POISONS_BUFFERS
  ASAN_POISON_MEMORY_REGION(file.buffer + file.window_size, WINDOW_BYTES - file.window_size);
#else
  static_cast<void>(file);
#endif
}

void release(HostFile& file) noexcept {
  file.fd = -1;
  file.output = false;
  file.position = file.length = file.window_start = 0;
  file.window_size = 0;
  file.at_end = file.regular = false;
  file.read_error = 0;
  file.device = 0;
  file.inode = 0;
  file.unnamed = false;
  file.directory_fd = -1;
  file.hidden_name[0] = '\0';
  open_buffer(file);
  file.buffer = nullptr;
}

// A window that no open input holds; nullptr when all are taken.
unsigned char* free_window() noexcept {
  for (unsigned char* window : input_windows) {
    bool taken = false;
    for (const HostFile& file : open_files)
      taken = taken || (file.fd >= 0 && file.buffer == window);
    if (!taken) return window;
  }
  return nullptr;
}

FileHandle adopt(int fd, bool output, std::int64_t length) noexcept {
  if (fd < 0) return NO_FILE;
  unsigned char* window = output ? nullptr : free_window();
  for (FileHandle handle = 0; handle < MAX_OPEN_FILES && (output || window != nullptr); ++handle) {
    HostFile& file = open_files[handle];
    if (file.fd >= 0) continue;
    release(file);
    file.fd = fd;
    file.output = output;
    file.length = length;
    file.buffer = window;
    return handle;
  }
  ::close(fd);
  errno = EMFILE;
  return NO_FILE;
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

// All the bytes at `offset`, through short writes and interrupted calls.
bool write_at(int fd, const unsigned char* bytes, std::size_t count, std::int64_t offset) noexcept {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put =
        host_system_write(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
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
  open_buffer(file);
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
  const FileHandle handle = adopt(fd, false, 0);
  if (handle != NO_FILE) {
    open_files[handle].regular = S_ISREG(info.st_mode);
    open_files[handle].device = info.st_dev;
    open_files[handle].inode = info.st_ino;
  }
  return handle;
}

// --- output --------------------------------------------------------------

// Whether a file this process reads through this layer is that file.
bool is_open_input(dev_t device, ino_t inode) noexcept {
  for (const HostFile& file : open_files)
    if (file.fd >= 0 && !file.output && file.device == device && file.inode == inode) return true;
  return false;
}

// Closes a descriptor that did not become a file of this layer, keeping the
// errno of the failure.
FileHandle abandon(int fd) noexcept {
  const int error = errno;
  ::close(fd);
  errno = error;
  return NO_FILE;
}

// The directory part of `name` ("." for a bare name) in `directory`; false
// when it does not fit.
bool directory_of(const char* name, char* directory, std::size_t size) noexcept {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) {
    std::strcpy(directory, ".");
    return true;
  }
  const auto length = static_cast<std::size_t>(slash == name ? 1 : slash - name);
  if (length >= size) return false;
  std::memcpy(directory, name, length);
  directory[length] = '\0';
  return true;
}

// A file without a name in `directory`; -1 where the file system does not
// allow one.
int create_unnamed(const char* directory) noexcept {
  return ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

// The name of an open descriptor under /proc, through which an unnamed file
// is linked to its name.
void self_name(int fd, char* name, std::size_t size) noexcept {
  std::snprintf(name, size, "/proc/self/fd/%d", fd);
}

// Whether the unnamed file `fd` can be given a name: /proc shows it.
bool linkable(int fd) noexcept {
  char self[64];
  self_name(fd, self, sizeof self);
  struct stat shown {};
  struct stat opened {};
  return ::stat(self, &shown) == 0 && ::fstat(fd, &opened) == 0 && shown.st_dev == opened.st_dev &&
         shown.st_ino == opened.st_ino;
}

void hidden_name_of(std::uint32_t number, char (&name)[HIDDEN_NAME_SIZE]) noexcept {
  std::snprintf(name, sizeof name, ".%08x.tarvik", static_cast<unsigned>(number));
}

void packet_name_of(std::uint32_t number, char (&name)[PACKET_NAME_SIZE]) noexcept {
  std::snprintf(name, sizeof name, "%08x.pkt", static_cast<unsigned>(number));
}

// Takes the hidden name of `*number` or of the first free number after it
// in `directory_fd`, for a new file (`from` empty: *fd OUT is its
// descriptor) or as a second name of the hidden file `from`. With
// `packet_free`, a number whose packet name names something is passed
// over as well. 0, or -1.
int take_hidden_name(int directory_fd, const char* from, bool packet_free, std::uint32_t* number,
                     char (&hidden)[HIDDEN_NAME_SIZE], int* fd) noexcept {
  for (std::uint32_t tried = 0; tried < MOST_NUMBERS_TRIED; ++tried, ++*number) {
    hidden_name_of(*number, hidden);
    int opened = -1;
    const bool taken =
        *from == '\0'
            ? (opened = ::openat(directory_fd, hidden,
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)) >= 0
            : ::linkat(directory_fd, from, directory_fd, hidden, 0) == 0;
    if (!taken && errno == EEXIST) continue;
    if (!taken) return -1;
    char packet[PACKET_NAME_SIZE];
    packet_name_of(*number, packet);
    struct stat info {};
    if (packet_free && ::fstatat(directory_fd, packet, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      ::unlinkat(directory_fd, hidden, 0);
      if (opened >= 0) ::close(opened);
      continue;
    }
    if (packet_free && errno != ENOENT) {
      const int error = errno;
      ::unlinkat(directory_fd, hidden, 0);
      if (opened >= 0) ::close(opened);
      errno = error;
      return -1;
    }
    *fd = opened;
    return 0;
  }
  errno = EEXIST;
  return -1;
}

// A new file under a hidden name in `directory`, from the number `*number`
// on: for a packet in a directory (`packet`: its packet name is reserved
// too), or for an output where /proc is missing. Its handle's file holds
// the directory and the hidden name.
FileHandle create_hidden(const char* directory, bool packet, std::uint32_t* number) noexcept {
  const int directory_fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd < 0) return NO_FILE;
  char hidden[HIDDEN_NAME_SIZE];
  int fd = -1;
  if (take_hidden_name(directory_fd, "", packet, number, hidden, &fd) != 0)
    return abandon(directory_fd);
  const FileHandle handle = adopt(fd, true, 0);
  if (handle == NO_FILE) {
    const int error = errno;
    ::unlinkat(directory_fd, hidden, 0);
    ::close(directory_fd);
    errno = error;
    return NO_FILE;
  }
  open_files[handle].directory_fd = directory_fd;
  std::memcpy(open_files[handle].hidden_name, hidden, sizeof hidden);
  return handle;
}

// Moves the hidden name `from` to `to` in one step, so that no moment, a
// kill's included, leaves the file under both names; where the file system
// cannot rename without replacing, a link and then an unlink. Fails with
// EEXIST on anything at `to`, a link included.
int move_name(int from_directory, const char* from, int to_directory, const char* to) noexcept {
  if (::renameat2(from_directory, from, to_directory, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(from_directory, from, to_directory, to, 0) != 0) return -1;
  if (failed(HostOperation::unlink) || ::unlinkat(from_directory, from, 0) != 0) {
    const int error = errno;
    ::unlinkat(to_directory, to, 0);
    errno = error;
    return -1;
  }
  return 0;
}

// Drops the hidden name of `file` and the directory it stands in.
void drop_hidden_name(HostFile& file) noexcept {
  if (file.directory_fd < 0) return;
  if (file.hidden_name[0] != '\0') ::unlinkat(file.directory_fd, file.hidden_name, 0);
  ::close(file.directory_fd);
  file.directory_fd = -1;
  file.hidden_name[0] = '\0';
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
  if (file->output) {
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
  if (file->output) return file->position >= file->length ? 1 : 0;
  // Behind the window: one byte more tells, read ahead with the next ones.
  const std::int64_t available = fill_window(*file, 1);
  if (available < 0) return static_cast<int>(read_failed(*file));
  return available == 0 ? 1 : 0;
}

std::int64_t host_bytes_left(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::length)) return -1;
  if (file->output) {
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

int host_close(FileHandle handle) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  const bool injected = failed(HostOperation::close);
  // An injected failure still releases the descriptor.
  const bool closed = ::close(file->fd) == 0 && !injected;
  if (file->directory_fd >= 0) ::close(file->directory_fd);
  release(*file);
  return closed ? 0 : -1;
}

namespace {

// Whether the resolved `path` lies in the tree of `root` ("/proc", "/dev").
bool in_tree(const char* path, const char* root) noexcept {
  const std::size_t length = std::strlen(root);
  return std::strncmp(path, root, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

bool in_system_tree(const char* path) noexcept {
  return in_tree(path, "/proc") || in_tree(path, "/dev");
}

// Where `name` stands, into `place`: its directory resolved through every
// link, then its last component. False where that directory cannot be
// resolved or the path does not fit.
bool resolved_place(const char* name, char (&place)[PATH_MAX]) noexcept {
  const char* slash = std::strrchr(name, '/');
  const char* last = slash != nullptr ? slash + 1 : name;
  if (*last == '\0') return false;
  char directory[PATH_MAX];
  char real[PATH_MAX];
  if (!directory_of(name, directory, sizeof directory) || ::realpath(directory, real) == nullptr)
    return false;
  const int length =
      std::snprintf(place, sizeof place, "%s/%s", std::strcmp(real, "/") == 0 ? "" : real, last);
  return length > 0 && static_cast<std::size_t>(length) < sizeof place;
}

// Whether `name` lies in /proc, is a link in /dev, or has a link in its
// chain that lies in or points into either. The chain is followed link by
// link, as many as the system follows.
bool reaches_system_tree(const char* name) noexcept {
  char place[PATH_MAX];
  if (!resolved_place(name, place)) return false;
  if (in_tree(place, "/proc")) return true;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(place, &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    if (in_system_tree(place)) return true;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(place, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    // A relative target stands in the link's own directory.
    char next[PATH_MAX];
    if (target[0] == '/') {
      std::memcpy(next, target, static_cast<std::size_t>(length) + 1);
    } else {
      *std::strrchr(place, '/') = '\0';
      const int used = std::snprintf(next, sizeof next, "%s/%s", place, target);
      if (used <= 0 || static_cast<std::size_t>(used) >= sizeof next) return false;
    }
    if (!resolved_place(next, place)) return false;
    if (in_system_tree(place)) return true;
  }
  return false;
}

}  // namespace

int host_inspect_output(const char* name, OutputTarget* target) noexcept {
  if (failed(HostOperation::inspect)) return -1;
  struct stat info {};
  if (::lstat(name, &info) != 0) {
    if (errno != ENOENT) return -1;
    *target = OutputTarget::nothing;
    return 0;
  }
  // A link is deleted, not followed; but one to something that is never
  // deleted (a device, even one reached through /proc/self/fd) is refused
  // as that thing would be, and one to a directory is that directory.
  struct stat pointed {};
  if (S_ISLNK(info.st_mode) && ::stat(name, &pointed) == 0 && !S_ISREG(pointed.st_mode))
    info = pointed;
  // A link to a device or a directory is that thing, as above; any other
  // name that reaches /proc or /dev, whatever it points to, is refused.
  const int saved_errno = errno;
  const bool system_link =
      (S_ISLNK(info.st_mode) || S_ISREG(info.st_mode)) && reaches_system_tree(name);
  errno = saved_errno;
  if (system_link)
    *target = OutputTarget::system_link;
  else if (S_ISLNK(info.st_mode))
    *target = OutputTarget::symbolic_link;
  else if (S_ISDIR(info.st_mode))
    *target = OutputTarget::directory;
  else if (!S_ISREG(info.st_mode))
    *target = OutputTarget::other_kind;
  else if (is_open_input(info.st_dev, info.st_ino))
    *target = OutputTarget::open_input;
  else
    *target = OutputTarget::regular_file;
  return 0;
}

bool host_is_directory(const char* name) noexcept {
  // Only a look: a missing name must not leave its ENOENT to a report of
  // another failure later.
  const int saved_errno = errno;
  struct stat info {};
  const bool directory = ::stat(name, &info) == 0 && S_ISDIR(info.st_mode);
  errno = saved_errno;
  return directory;
}

int host_delete(const char* name) noexcept {
  if (failed(HostOperation::unlink)) return -1;
  return ::unlink(name) == 0 ? 0 : -1;
}

bool host_is_users_own(const char* name) noexcept {
  const int saved_errno = errno;
  struct stat info {};
  const bool own = ::lstat(name, &info) == 0 && info.st_uid == ::geteuid();
  errno = saved_errno;
  return own;
}

FileHandle host_create(const char* name) noexcept {
  if (failed(HostOperation::create)) return NO_FILE;
  // A final "/" names a directory, and none stands there (that would be a
  // directory output): nothing at all, or a file.
  const std::size_t length = std::strlen(name);
  if (length > 0 && name[length - 1] == '/') {
    struct stat info {};
    if (::stat(name, &info) == 0) errno = ENOTDIR;
    return NO_FILE;
  }
  char directory[PATH_MAX];
  int fd = directory_of(name, directory, sizeof directory) ? create_unnamed(directory) : -1;
  if (fd >= 0 && !linkable(fd)) {
    // No /proc (a chroot, a bare container): the file is written under a
    // hidden name instead, which host_publish links to `name`.
    ::close(fd);
    auto number = static_cast<std::uint32_t>(std::time(nullptr));
    return create_hidden(directory, false, &number);
  }
  const bool unnamed = fd >= 0;
  // Elsewhere (an older file system) the file has its name, and is empty,
  // from the start.
  if (fd < 0) fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  const FileHandle handle = adopt(fd, true, 0);
  if (handle != NO_FILE) open_files[handle].unnamed = unnamed;
  return handle;
}

int host_publish(FileHandle handle, const char* name) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::create)) return -1;
  if (file->hidden_name[0] != '\0') {
    if (move_name(file->directory_fd, file->hidden_name, AT_FDCWD, name) != 0) return -1;
    file->hidden_name[0] = '\0';
    return 0;
  }
  if (!file->unnamed) return 0;
  char self[64];
  self_name(file->fd, self, sizeof self);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) != 0) return -1;
  file->unnamed = false;
  return 0;
}

FileHandle host_reserve_packet(const char* directory, std::uint32_t* number) noexcept {
  if (failed(HostOperation::create)) return NO_FILE;
  return create_hidden(directory, true, number);
}

namespace {

// fsync(2), through the fault seam.
bool synced(int fd) noexcept { return !failed(HostOperation::sync) && ::fsync(fd) == 0; }

// Undoes a packet name given by host_name_packet, keeping the errno of the
// failure; -1.
int unname(const HostFile& file, const char* packet) noexcept {
  const int error = errno;
  ::unlinkat(file.directory_fd, packet, 0);
  errno = error;
  return -1;
}

}  // namespace

int host_sync(FileHandle handle) noexcept {
  const HostFile* file = file_of(handle);
  return file != nullptr && synced(file->fd) ? 0 : -1;
}

int host_name_packet(FileHandle handle, std::uint32_t* number) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (file->hidden_name[0] == '\0') {
    errno = EBADF;
    return -1;
  }
  char packet[PACKET_NAME_SIZE];
  for (;;) {
    packet_name_of(*number, packet);
    if (failed(HostOperation::create)) return -1;
    if (move_name(file->directory_fd, file->hidden_name, file->directory_fd, packet) == 0) break;
    if (errno != EEXIST) return -1;
    // Something that keeps no reservation took the name: the packet takes
    // the next free number's hidden name as a second one, and then its
    // packet name.
    char next[HIDDEN_NAME_SIZE];
    int unused = -1;
    ++*number;
    if (take_hidden_name(file->directory_fd, file->hidden_name, true, number, next, &unused) != 0)
      return -1;
    ::unlinkat(file->directory_fd, file->hidden_name, 0);
    std::memcpy(file->hidden_name, next, sizeof next);
  }
  file->hidden_name[0] = '\0';
  // The name itself is on disk only once its directory is.
  if (!synced(file->directory_fd)) return unname(*file, packet);
  return 0;
}

FileHandle host_reuse(const char* name) noexcept {
  if (failed(HostOperation::create)) return NO_FILE;
  const int fd = ::open(name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return NO_FILE;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return abandon(fd);
  if (!S_ISREG(info.st_mode) || is_open_input(info.st_dev, info.st_ino)) {
    errno = EEXIST;
    return abandon(fd);
  }
  if (info.st_uid != ::geteuid()) {
    errno = EPERM;
    return abandon(fd);
  }
  return adopt(fd, true, info.st_size);
}

void host_discard(FileHandle handle, const char* name) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return;
  const int error = errno;
  if (!file->unnamed && file->directory_fd < 0) ::unlink(name);
  drop_hidden_name(*file);
  ::close(file->fd);
  release(*file);
  errno = error;
}

int host_write_at(FileHandle handle, const void* bytes, std::size_t count,
                  std::int64_t offset) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::write)) return -1;
  if (!file->output) {
    errno = EBADF;
    return -1;
  }
  if (!write_at(file->fd, static_cast<const unsigned char*>(bytes), count, offset)) return -1;
  file->length = std::max(file->length, offset + static_cast<std::int64_t>(count));
  return 0;
}

int host_truncate(FileHandle handle, std::int64_t length) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::truncate)) return -1;
  if (::ftruncate(file->fd, static_cast<off_t>(length)) != 0) return -1;
  file->length = length;
  return 0;
}
