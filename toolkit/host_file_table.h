// The open files of the host-file layer, which its input half
// (host_input.cpp) and its output half (host_output.cpp) share: a file of
// either kind is a slot of one table, so that an output can tell that it
// would replace the input, and one close serves both. Only the layer
// includes this.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "fault_injection.h"
#include "host_file.h"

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

namespace host_file {

// Large enough that reading costs one system call per 64 KiB, small enough
// that memory stays flat whatever the size of the packet.
inline constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

// The bytes of the input's read-ahead window: the bytes kept of the last
// read, and a whole read behind them.
inline constexpr std::size_t WINDOW_BYTES = 2 * BUFFER_SIZE;

inline constexpr int MAX_OPEN_FILES = 8;

enum class Kind : std::uint8_t {
  input,      // read front to back through its window
  output,     // written with positioned writes
  directory,  // held open so that names are made in it and it is synced
};

struct HostFile {
  int fd = -1;
  Kind kind = Kind::input;
  std::int64_t position = 0;  // the logical position
  std::int64_t length = 0;    // as known here
  // Which file an input is, so that no output replaces it.
  dev_t device = 0;
  ino_t inode = 0;
  // An output made without a name, which host_publish has yet to give it.
  bool unnamed = false;
  // Input: the bytes read ahead, from file offset window_start. The input
  // is read front to back, never positioned, so that pipes work: the
  // descriptor's own offset is always the window's end.
  std::int64_t window_start = 0;
  std::size_t window_size = 0;
  bool at_end = false;   // a read found the end
  bool regular = false;  // a regular file, whose length the system knows
  int read_error = 0;    // errno of the first failed read, 0 while none
  // The input's read-ahead window; none for an output or a directory.
  unsigned char* buffer = nullptr;
};

// The open files, by handle.
extern HostFile open_files[MAX_OPEN_FILES];

// The open file of `handle`; nullptr, with errno EBADF, where none is open.
// Every read asks it, so it is inlined where it is asked.
inline HostFile* file_of(FileHandle handle) noexcept {
  if (handle < 0 || handle >= MAX_OPEN_FILES || open_files[handle].fd < 0) {
    errno = EBADF;
    return nullptr;
  }
  return &open_files[handle];
}

// Whether the fault seam fails `operation`, with errno EIO where it does.
inline bool failed(HostOperation operation) noexcept {
  if (!host_fault(operation)) return false;
  errno = EIO;
  return true;
}

// Takes the descriptor `fd` into a free slot as a file of `kind`, an input
// with its window; NO_FILE, with the descriptor closed and errno EMFILE,
// where no slot is free, and NO_FILE for a descriptor of -1.
FileHandle adopt(int fd, Kind kind, std::int64_t length, unsigned char* window = nullptr) noexcept;

// Whether a file this process reads through this layer is that file.
bool is_open_input(dev_t device, ino_t inode) noexcept;

// Closes a descriptor that did not become a file of this layer, keeping the
// errno of the failure; NO_FILE.
FileHandle abandon(int fd) noexcept;

// The input's window holds nothing of the file behind its bytes: under the
// address sanitizer a read there (past the bytes a peek made available) is
// reported, instead of passing on stale bytes of an earlier window or file.
// The whole window is open again before it is filled and when its slot is
// released.
inline void open_window(HostFile& file) noexcept {
#ifdef HOST_FILE_POISONS_BUFFERS
  if (file.buffer != nullptr) ASAN_UNPOISON_MEMORY_REGION(file.buffer, WINDOW_BYTES);
#else
  static_cast<void>(file);
#endif
}

inline void guard_window(HostFile& file) noexcept {
#ifdef HOST_FILE_POISONS_BUFFERS
  ASAN_POISON_MEMORY_REGION(file.buffer + file.window_size, WINDOW_BYTES - file.window_size);
#else
  static_cast<void>(file);
#endif
}

}  // namespace host_file
