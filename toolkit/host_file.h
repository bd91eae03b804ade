// Handle-based file operations on raw bytes, on top of the system calls.
#pragma once

#include <cstddef>
#include <cstdint>

// A host file handle; NO_FILE means that no file is open.
using FileHandle = std::int16_t;
inline constexpr FileHandle NO_FILE = -1;

// Opens an existing file for reading only; NO_FILE on failure.
FileHandle host_open_read(const char* name) noexcept;

// Reads up to `count` bytes; the count read (0 at the end), or -1.
std::int64_t host_read(FileHandle handle, void* buffer, std::size_t count) noexcept;

// Sets the position from the start of the file; the new position, or -1.
std::int64_t host_seek(FileHandle handle, std::int64_t position) noexcept;

// The current position, or -1.
std::int64_t host_tell(FileHandle handle) noexcept;

// 1 when the position stands at or behind the end, 0 before it, -1 on failure.
int host_eof(FileHandle handle) noexcept;

// The length of the file in bytes, or -1.
std::int64_t host_length(FileHandle handle) noexcept;

// Closes the handle; 0, or -1 when the close failed.
int host_close(FileHandle handle) noexcept;

// The output side, used by the converter.

// Deletes the file of that name; 0, or -1 when it could not be deleted.
int host_delete(const char* name) noexcept;

// Creates the file for reading and writing, empty, readable and writable by
// its user; an existing file is truncated, and a symbolic link in the last
// place of the name is not followed (the create fails instead).
FileHandle host_create(const char* name) noexcept;

// Writes all `count` bytes; the count written, or -1 when not all of them
// could be written.
std::int64_t host_write(FileHandle handle, const void* buffer, std::size_t count) noexcept;
