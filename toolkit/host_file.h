// Handle-based file operations on raw bytes. Reads are served from a
// read-ahead buffer and writes gathered in a write-back buffer, both behind a
// logical position, so that small reads, writes and repositionings inside the
// buffer cost no system call.
#pragma once

#include <cstddef>
#include <cstdint>

// A host file handle; NO_FILE means that no file is open.
using FileHandle = std::int16_t;
inline constexpr FileHandle NO_FILE = -1;

// Opens an existing file for reading only; NO_FILE on failure (a directory
// fails with EISDIR).
FileHandle host_open_read(const char* name) noexcept;

// Reads up to `count` bytes; the count read (0 at the end), or -1.
std::int64_t host_read(FileHandle handle, void* buffer, std::size_t count) noexcept;

// Makes up to `count` bytes at the position readable in place, without a
// copy: *bytes (OUT) points to them until the next operation on the handle.
// The count available (fewer only where the file ends, at most 64 KiB), or
// -1. The position stays; host_consume moves it over what was used.
std::int64_t host_peek(FileHandle handle, std::size_t count, const char** bytes) noexcept;

// Moves the position forward over `count` bytes of the last host_peek.
void host_consume(FileHandle handle, std::size_t count) noexcept;

// Sets the position from the start of the file; the new position, or -1.
std::int64_t host_seek(FileHandle handle, std::int64_t position) noexcept;

// The current position, or -1.
std::int64_t host_tell(FileHandle handle) noexcept;

// 1 when the position stands at or behind the end, 0 before it, -1 on failure.
int host_eof(FileHandle handle) noexcept;

// The length of the file in bytes, or -1.
std::int64_t host_length(FileHandle handle) noexcept;

// Flushes what is buffered and closes the handle; 0, or -1 when the flush or
// the close failed.
int host_close(FileHandle handle) noexcept;

// The output side, used by the converter.

// Deletes the file of that name; 0, or -1 when it could not be deleted.
int host_delete(const char* name) noexcept;

// Creates the file for reading and writing, empty, readable and writable by
// its user; an existing file is truncated, and a symbolic link in the last
// place of the name is not followed (the create fails instead).
FileHandle host_create(const char* name) noexcept;

// Writes all `count` bytes at the position; the count written, or -1.
// Writes reach the disk when the write-back buffer is flushed: by
// host_commit once it holds 512 KiB, and by host_close.
std::int64_t host_write(FileHandle handle, const void* buffer, std::size_t count) noexcept;

// Marks a point at which the file on disk may be brought up to date: flushes
// the write-back buffer once it holds 512 KiB. The whole buffer is
// written, bytes behind the position included, so that the file on disk only
// ever holds what it held at one of these points. When a flush fails, the
// file is put back as it was after the last good flush. 0, or -1 when the
// flush failed.
int host_commit(FileHandle handle) noexcept;
