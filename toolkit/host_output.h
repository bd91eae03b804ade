// The file operations that an output needs, on the handles of the
// host-file layer: looking at what stands at a name, creating a file
// without a name or under a name that must be free, linking and moving
// names without replacing anything, removing names, and bringing a file or
// a directory to disk. Outputs are written with positioned writes and
// nothing is buffered here: the writer keeps its own write-back buffer and
// decides what reaches the disk when. Which names a program gives its files
// is the program's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_file.h"

// What stands at a name given as an output, looked at without following a
// symbolic link in its last place; a link is looked through only to tell
// what it must not be deleted for.
enum class OutputTarget {
  nothing,        // no file of that name
  regular_file,   // a regular file that this process does not read
  symbolic_link,  // a link that points to nothing or to a regular file
  open_input,     // a file this process has open for reading: the same
                  // device and inode, by whatever name or hard link
  directory,      // a directory, or a link to one
  other_kind,     // a device, FIFO or socket, or a link to one
  // A name in /proc, or a link in /proc or /dev (/dev/stdout, /dev/fd/1,
  // /proc/self/fd/1), or one whose chain of links passes through or into
  // them, whatever it points to: what stands for another file of a process
  // is never deleted, replaced or written through.
  system_link,
};

// Looks at `name`: *target (OUT) says what is there. 0, or -1 when the name
// cannot be looked at (errno says why).
int host_inspect_output(const char* name, OutputTarget* target) noexcept;

// Whether `name` stands for a directory, through symbolic links. A look
// that changes nothing: where it fails, the name is taken as a file's, whose
// inspection then reports why.
bool host_is_directory(const char* name) noexcept;

// Deletes the file of that name; 0, or -1 when it could not be deleted.
int host_delete(const char* name) noexcept;

// Whether the file of that name (not followed where it is a link) belongs
// to the effective user. A look that changes nothing, errno included.
bool host_is_users_own(const char* name) noexcept;

// Creates a new, empty file for the output `name`, readable and writable
// by its user (less the umask). Where the file system allows it, the file
// is made without a name, in the directory of `name`, so that it can be
// written before host_publish gives it its name; elsewhere it is created
// under `name` at once. Anything found at the name (a file, a link planted
// there, whatever it points to) fails the create or the publish with
// EEXIST: nothing is followed, reused or truncated. A name with a final
// "/" names a directory, and is no file to create: it fails with ENOENT
// where nothing stands there. NO_FILE on failure.
//
// Where the file system makes a file without a name but /proc, through
// which it gets its name, is missing (a chroot, a bare container), no file
// is made: NO_FILE with *unnameable (OUT) true, and the output is better
// written under a name of its own in the directory (host_create_in) and
// moved to `name` once written (host_move_name). *unnameable is false
// otherwise.
FileHandle host_create(const char* name, bool* unnameable) noexcept;

// Gives the file that host_create made its name `name`; nothing to do for
// one created under its name. 0, or -1.
int host_publish(FileHandle handle, const char* name) noexcept;

// Takes over the existing regular file of that name, which could not be
// deleted: it is opened without following a link and checked on the opened
// descriptor to be a regular file that this process does not read and that
// belongs to the effective user. NO_FILE on failure: EEXIST for anything
// but a regular file, EPERM for another user's.
FileHandle host_reuse(const char* name) noexcept;

// Closes a file that is not to be kept, never through the fault seam: one
// that host_create made without a name is gone with it, one created under
// `name` in `directory` (NO_FILE: relative to the working directory) loses
// that name, unless it is empty. errno stays.
void host_discard(FileHandle handle, FileHandle directory, const char* name) noexcept;

// Opens the directory `name` (with `parent`, the directory that `name`
// stands in: "." for a bare name), so that names are made in it whatever
// becomes of its path meanwhile, and it can be synced. Its handle takes
// host_create_in, host_link_name, host_move_name, host_name_exists,
// host_remove_name and host_sync, and is closed by host_close_directory.
// NO_FILE on failure.
FileHandle host_open_directory(const char* name, bool parent = false) noexcept;

// Closes a directory of host_open_directory; errno stays.
void host_close_directory(FileHandle directory) noexcept;

// Creates a new, empty file under `name` in `directory`, as host_create
// does under a name; EEXIST where anything stands there, a link included.
FileHandle host_create_in(FileHandle directory, const char* name) noexcept;

// Gives the file named `from` in `from_directory` the second name `to` in
// `to_directory` (NO_FILE: names relative to the working directory); never
// over anything that stands there (EEXIST). 0, or -1.
int host_link_name(FileHandle from_directory, const char* from, FileHandle to_directory,
                   const char* to) noexcept;

// Moves the name `from` of a file to `to` (directories as host_link_name)
// in one step, so that no moment, a kill's included, leaves the file under
// both names; where the file system cannot rename without replacing, a link
// and then an unlink. Fails with EEXIST on anything at `to`, a link
// included. 0, or -1.
int host_move_name(FileHandle from_directory, const char* from, FileHandle to_directory,
                   const char* to) noexcept;

// 1 when something (a link included, not followed) stands at `name` in
// `directory`, 0 when nothing does, -1 when that cannot be told.
int host_name_exists(FileHandle directory, const char* name) noexcept;

// Removes the name `name` in `directory`, undoing a name made there: a
// cleanup, which keeps errno and is never made to fail by the fault seam.
void host_remove_name(FileHandle directory, const char* name) noexcept;

// Brings a file's data, or a directory's names, to disk (fsync); 0, or -1.
int host_sync(FileHandle handle) noexcept;

// Writes all `count` bytes at `offset`, whatever the position, going on
// after a short write and an interrupted call. 0, or -1 when a call failed
// (a call that wrote nothing counts as a full disk, ENOSPC); what the
// failed call wrote of the bytes, if anything, stays on disk.
int host_write_at(FileHandle handle, const void* bytes, std::size_t count,
                  std::int64_t offset) noexcept;

// Cuts or extends the file to `length` bytes; 0, or -1.
int host_truncate(FileHandle handle, std::int64_t length) noexcept;
