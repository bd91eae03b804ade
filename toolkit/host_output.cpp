// The file operations of an output on POSIX calls. Outputs take positioned
// writes; names are made relative to a directory held open, with O_EXCL,
// linkat(2) and renameat2(2), so that nothing that stands at a name is
// ever followed or replaced.
#include "host_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host_file_table.h"

using namespace host_file;

namespace {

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

// The descriptor of a directory handle for the *at(2) calls: the working
// directory for NO_FILE; -1, with errno EBADF, for a handle of no open
// directory.
int directory_fd(FileHandle directory) noexcept {
  if (directory == NO_FILE) return AT_FDCWD;
  const HostFile* file = file_of(directory);
  if (file == nullptr || file->kind != Kind::directory) {
    errno = EBADF;
    return -1;
  }
  return file->fd;
}

// fsync(2), through the fault seam.
bool synced(int fd) noexcept { return !failed(HostOperation::sync) && ::fsync(fd) == 0; }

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

FileHandle host_create(const char* name, bool* unnameable) noexcept {
  *unnameable = false;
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
    ::close(fd);
    *unnameable = true;
    return NO_FILE;
  }
  const bool unnamed = fd >= 0;
  // Elsewhere (an older file system) the file has its name, and is empty,
  // from the start.
  if (fd < 0) fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  const FileHandle handle = adopt(fd, Kind::output, 0);
  if (handle != NO_FILE) open_files[handle].unnamed = unnamed;
  return handle;
}

int host_publish(FileHandle handle, const char* name) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr || failed(HostOperation::create)) return -1;
  if (!file->unnamed) return 0;
  char self[64];
  self_name(file->fd, self, sizeof self);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) != 0) return -1;
  file->unnamed = false;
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
  return adopt(fd, Kind::output, info.st_size);
}

void host_discard(FileHandle handle, FileHandle directory, const char* name) noexcept {
  const int error = errno;
  if (HostFile* file = file_of(handle)) {
    if (!file->unnamed && *name != '\0') host_remove_name(directory, name);
    ::close(file->fd);
    *file = HostFile{};
  }
  errno = error;
}

FileHandle host_open_directory(const char* name, bool parent) noexcept {
  char directory[PATH_MAX];
  if (parent && !directory_of(name, directory, sizeof directory)) {
    errno = ENAMETOOLONG;
    return NO_FILE;
  }
  const int fd = ::open(parent ? directory : name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return adopt(fd, Kind::directory, 0);
}

void host_close_directory(FileHandle directory) noexcept {
  const int error = errno;
  if (HostFile* file = file_of(directory); file != nullptr && file->kind == Kind::directory) {
    ::close(file->fd);
    *file = HostFile{};
  }
  errno = error;
}

FileHandle host_create_in(FileHandle directory, const char* name) noexcept {
  if (failed(HostOperation::create)) return NO_FILE;
  const int at = directory_fd(directory);
  if (at == -1) return NO_FILE;
  const int fd = ::openat(at, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return NO_FILE;
  const FileHandle handle = adopt(fd, Kind::output, 0);
  // No slot for the file: the name made for it goes with it.
  if (handle == NO_FILE) host_remove_name(directory, name);
  return handle;
}

int host_link_name(FileHandle from_directory, const char* from, FileHandle to_directory,
                   const char* to) noexcept {
  if (failed(HostOperation::create)) return -1;
  const int from_at = directory_fd(from_directory);
  const int to_at = directory_fd(to_directory);
  if (from_at == -1 || to_at == -1) return -1;
  return ::linkat(from_at, from, to_at, to, 0) == 0 ? 0 : -1;
}

int host_move_name(FileHandle from_directory, const char* from, FileHandle to_directory,
                   const char* to) noexcept {
  if (failed(HostOperation::create)) return -1;
  const int from_at = directory_fd(from_directory);
  const int to_at = directory_fd(to_directory);
  if (from_at == -1 || to_at == -1) return -1;
  if (::renameat2(from_at, from, to_at, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(from_at, from, to_at, to, 0) != 0) return -1;
  if (failed(HostOperation::unlink) || ::unlinkat(from_at, from, 0) != 0) {
    const int error = errno;
    ::unlinkat(to_at, to, 0);
    errno = error;
    return -1;
  }
  return 0;
}

int host_name_exists(FileHandle directory, const char* name) noexcept {
  const int at = directory_fd(directory);
  if (at == -1) return -1;
  struct stat info {};
  if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0) return 1;
  return errno == ENOENT ? 0 : -1;
}

void host_remove_name(FileHandle directory, const char* name) noexcept {
  const int error = errno;
  const int at = directory_fd(directory);
  if (at != -1) ::unlinkat(at, name, 0);
  errno = error;
}

int host_sync(FileHandle handle) noexcept {
  const HostFile* file = file_of(handle);
  return file != nullptr && synced(file->fd) ? 0 : -1;
}

int host_write_at(FileHandle handle, const void* bytes, std::size_t count,
                  std::int64_t offset) noexcept {
  HostFile* file = file_of(handle);
  if (file == nullptr) return -1;
  if (failed(HostOperation::write)) return -1;
  if (file->kind != Kind::output) {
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
