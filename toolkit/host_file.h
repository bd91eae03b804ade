// Handle-based file operations on raw bytes. Reads are served from a
// read-ahead buffer behind a logical position, so that small reads cost no
// system call; an input is read front to back, without positioned reads or
// seeks, so that it may be a pipe or a FIFO. Outputs take positioned
// writes.
#pragma once

#include <cstddef>
#include <cstdint>

// A host file handle; NO_FILE means that no file is open.
using FileHandle = std::int16_t;
inline constexpr FileHandle NO_FILE = -1;

// Opens an existing file for reading only; NO_FILE on failure (a directory
// fails with EISDIR; an input opened while another is open, with EMFILE).
// A FIFO waits for its writer, as its open does. Once a stop was asked for
// (stop_request.h), the open and every read fail with EINTR.
FileHandle host_open_read(const char* name) noexcept;

// Opens standard input for reading, through a descriptor of its own; as
// host_open_read.
FileHandle host_open_standard_input() noexcept;

// Reads up to `count` bytes; the count read (0 at the end), or -1.
std::int64_t host_read(FileHandle handle, void* buffer, std::size_t count) noexcept;

// What a peek of an input waits for besides `count` bytes and the input's
// end, where more bytes must be waited for (a pipe, a FIFO, a terminal):
// nothing else; a NUL, which ends a text chunk; a CR or a NUL, which ends a
// header line. So a reader cuts what has arrived, and never waits behind
// the end of a line or a text for bytes a stalled writer may never send.
enum class PeekUntil : std::uint8_t { count, nul, line_end };

// Makes up to `count` bytes at the position readable in place, without a
// copy: *bytes (OUT) points to them until the next operation on the handle.
// The count available, at most 64 KiB, or -1: fewer than `count` only where
// the file ends or, on an input that must wait for more, where the bytes
// available hold the end that `until` names. The position stays;
// host_consume moves it over what was used.
std::int64_t host_peek(FileHandle handle, std::size_t count, const char** bytes,
                       PeekUntil until = PeekUntil::count) noexcept;

// Moves the position forward over `count` bytes of the last host_peek.
void host_consume(FileHandle handle, std::size_t count) noexcept;

// The current position, or -1.
std::int64_t host_tell(FileHandle handle) noexcept;

// 1 when the position stands at or behind the end, 0 before it, -1 on
// failure. For an input it reads ahead to tell.
int host_eof(FileHandle handle) noexcept;

// The count of an input's bytes behind the position, or -1. A pipe is read
// to its end to count them, and its position left there.
std::int64_t host_bytes_left(FileHandle handle) noexcept;

// The errno of the first read of the input that failed, 0 while none did.
int host_read_error(FileHandle handle) noexcept;

// Closes the handle; 0, or -1 when the close failed (for an output, data the
// system had accepted may then be lost).
int host_close(FileHandle handle) noexcept;

// The output side, used by the converter. Outputs are written with
// positioned writes and nothing is buffered here: the converter's output
// packet keeps its own write-back buffer and decides what reaches the disk
// when (see converter/output_packet.h).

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
FileHandle host_create(const char* name) noexcept;

// Gives the file that host_create made its name `name`; nothing to do for
// one created under its name. Where /proc is missing, host_create made the
// file under a hidden name in the directory instead (see
// host_reserve_packet): it is linked to `name`, never over a file, and the
// hidden name removed. 0, or -1.
int host_publish(FileHandle handle, const char* name) noexcept;

// Takes over the existing regular file of that name, which could not be
// deleted: it is opened without following a link and checked on the opened
// descriptor to be a regular file that this process does not read and that
// belongs to the effective user. NO_FILE on failure: EEXIST for anything
// but a regular file, EPERM for another user's.
FileHandle host_reuse(const char* name) noexcept;

// Closes a file of host_create or host_reserve_packet that is not to be
// kept: one without a name is gone with it, a hidden name is removed, one
// created under `name` is deleted.
void host_discard(FileHandle handle, const char* name) noexcept;

// A packet in a directory gets its name only once it is whole, so that a
// reader who takes whatever *.pkt it finds never takes one being written.
// It is written under the hidden name ".XXXXXXXX.tarvik" (XXXXXXXX eight
// lower-case hex digits), which also reserves the name "XXXXXXXX.pkt"
// against other runs; only a killed run leaves a hidden name behind.

// Creates a new file under the hidden name of `*number` (IN, OUT) in
// `directory`, or of the first number after it (from ffffffff on to 0)
// whose hidden name is free and whose packet name names nothing; *number
// is then that number. The hidden name is taken before the packet name is
// looked at, so that two runs never take one number. NO_FILE on failure.
FileHandle host_reserve_packet(const char* directory, std::uint32_t* number) noexcept;

// Brings the file's data to disk (fsync); 0, or -1.
int host_sync(FileHandle handle) noexcept;

// Gives the complete packet of host_reserve_packet its name, once
// host_sync has brought it to disk: links it to its packet name, removes
// the hidden name and syncs the directory. A packet name that something took meanwhile is never
// replaced: the packet goes to the next free number, in *number (OUT). 0,
// or -1, and then the packet name is gone again and host_discard removes
// the hidden one.
int host_name_packet(FileHandle handle, std::uint32_t* number) noexcept;

// Writes all `count` bytes at `offset`, whatever the position, going on
// after a short write and an interrupted call. 0, or -1 when a call failed
// (a call that wrote nothing counts as a full disk, ENOSPC); what the
// failed call wrote of the bytes, if anything, stays on disk.
int host_write_at(FileHandle handle, const void* bytes, std::size_t count,
                  std::int64_t offset) noexcept;

// Cuts or extends the file to `length` bytes; 0, or -1.
int host_truncate(FileHandle handle, std::int64_t length) noexcept;
