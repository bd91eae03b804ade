// The table of open files that the input and the output halves of the
// host-file layer share, and the close of either kind.
#include "host_file.h"

#include <unistd.h>

#include "host_file_table.h"

namespace host_file {

HostFile open_files[MAX_OPEN_FILES];

namespace {

void release(HostFile& file) noexcept {
  open_window(file);
  file = HostFile{};
}

}  // namespace

FileHandle adopt(int fd, Kind kind, std::int64_t length, unsigned char* window) noexcept {
  if (fd < 0) return NO_FILE;
  const bool needs_window = kind == Kind::input;
  for (FileHandle handle = 0; handle < MAX_OPEN_FILES && (!needs_window || window != nullptr);
       ++handle) {
    HostFile& file = open_files[handle];
    if (file.fd >= 0) continue;
    release(file);
    file.fd = fd;
    file.kind = kind;
    file.length = length;
    file.buffer = needs_window ? window : nullptr;
    return handle;
  }
  ::close(fd);
  errno = EMFILE;
  return NO_FILE;
}

bool is_open_input(dev_t device, ino_t inode) noexcept {
  for (const HostFile& file : open_files)
    if (file.fd >= 0 && file.kind == Kind::input && file.device == device && file.inode == inode)
      return true;
  return false;
}

FileHandle abandon(int fd) noexcept {
  const int error = errno;
  ::close(fd);
  errno = error;
  return NO_FILE;
}

}  // namespace host_file

int host_close(FileHandle handle) noexcept {
  using namespace host_file;
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  const bool injected = failed(HostOperation::close);
  // An injected failure still releases the descriptor.
  const bool closed = ::close(file->fd) == 0 && !injected;
  release(*file);
  return closed ? 0 : -1;
}
