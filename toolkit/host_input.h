// The input of the host-file layer. Reads are served from a read-ahead
// window behind a logical position, so that small reads cost no system
// call; an input is read front to back, without positioned reads or seeks,
// so that it may be a pipe or a FIFO.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_file.h"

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

// Whether `position` is the current position and the `count` bytes at
// `bytes` are the bytes there, as a host_peek would give them: they are,
// after a peek that made them available, for as long as no peek, read or
// look at the end has moved the window (host_consume moves only the
// position). Asks nothing of the input, and so costs no operation.
bool host_window_holds(FileHandle handle, std::int64_t position, const char* bytes,
                       std::size_t count) noexcept;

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
