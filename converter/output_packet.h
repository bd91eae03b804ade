// The output packet and its one owner: creating the file, taking each
// message's bytes into the write-back buffer, bringing the disk up to date,
// closing, and keeping the first failure. The writers call these and no
// host-file function.
//
// The file on disk is a complete type 2 packet at every instant, whenever
// the process dies: the header and its end marker are there from the
// moment the name appears (a packet in a directory gets its name only when
// it is whole, at the close), and a message reaches a reader only once all of
// it is on disk. The buffer is written behind the end marker a reader
// stops at, with the first byte of every message not yet complete there
// kept at 0 (the low byte of its message type, 2). Then one byte, 2 over
// that 0, takes the complete messages in; the end marker behind them is
// already on disk. So a flush that a kill interrupts leaves only bytes that
// no reader reaches behind the end marker.
//
// The buffer holds a fixed amount and is written out whenever it is full,
// in the middle of a message too, so memory stays flat whatever a message
// or a packet holds. At the end of a message the disk is brought up to date
// once the buffer holds FLUSH_SIZE bytes, and at the close.
//
// A failed write stops the output at once: nothing more is written, and
// the file is put back as it stood after the last message that reached it
// (at least the packet header and its end marker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "conversion_context.h"
#include "packet_status.h"

// Makes way for the output of `context->out_name`: deletes what stands at
// the name, unless it must not be destroyed. The input packet (by whatever
// name or hard link), a directory, a device, a FIFO or a socket are left as
// they are, and so is a link to one of the last four, and anything when the
// name cannot be looked at; any other symbolic link is deleted, not
// followed. A packet in a directory (context->directory) has its reserved
// file, or is refused as the reservation was. PS_OK; PS_OPEN_ERROR, with
// the reason on the run's diagnostics; PS_NO_MEMORY when there is no room
// for the write-back buffer (nothing touched).
PacketStatus out_prepare(ConversionContext* context) noexcept;

// Creates the output, after out_prepare, holding the packet header and its
// end marker from the moment it appears; a regular file that could not be
// deleted is taken over instead. PS_OK; PS_OPEN_ERROR with the reason on
// the run's diagnostics; PS_WRITE_ERROR (recorded as the output's failure) when
// the empty packet cannot be written, and then no file of the output's
// name is left but one taken over.
PacketStatus out_create(ConversionContext* context,
                        const unsigned char (&header)[TYPE2_HEADER_SIZE]) noexcept;

// True once a write of the output has failed.
inline bool out_failed(const ConversionContext* context) noexcept {
  return context->output_failure != PS_OK;
}

// A message's bytes, handed over piece by piece from begin to end; each is
// copied once, into the write-back buffer. False once the output has failed.
void out_begin_message(ConversionContext* context) noexcept;
bool out_write_through(ConversionContext* context, const void* bytes, std::size_t count) noexcept;
inline bool out_write(ConversionContext* context, const void* bytes, std::size_t count) noexcept {
  // Most pieces fit the room left: they cost a copy and no call.
  OutputState& out = context->output;
  if (count > out.room) return out_write_through(context, bytes, count);
  std::memcpy(out.buffer.get() + out.size, bytes, count);
  out.size += count;
  out.room -= count;
  return true;
}
inline bool out_text(ConversionContext* context, std::string_view text) noexcept {
  return out_write(context, text.data(), text.size());
}
// The buffer's room for `count` bytes of the message, to be written there
// in place and then taken with out_commit; nullptr when the room is smaller
// (always once the output has failed, and while it is not open), and then
// the bytes go through out_write, which makes room.
inline unsigned char* out_room(ConversionContext* context, std::size_t count) noexcept {
  OutputState& out = context->output;
  return count <= out.room && count > 0 ? out.buffer.get() + out.size : nullptr;
}
// Takes the first `count` bytes written in place at out_room, no more than
// it was asked for.
inline void out_commit(ConversionContext* context, std::size_t count) noexcept {
  OutputState& out = context->output;
  out.size += count;
  out.room -= count;
}
// The message is complete with the NUL that ends its text.
bool out_end_message(ConversionContext* context) noexcept;

// Brings the disk up to date with every complete message now, as the close
// does, while the output stays open; nothing while none is open. False once
// the output has failed.
bool out_sync(ConversionContext* context) noexcept;

// Closes the output if it is open: brings the disk up to date with every
// complete message and drops a message that was not ended (a run that was
// interrupted in the middle of one). A failed write or close counts as a
// failed write. A packet in a directory is given its name here, unless the
// run did not end `whole` (it failed or was interrupted) or the output
// failed: then it is removed, and the directory holds no name of it.
void out_close(ConversionContext* context, bool whole = true) noexcept;
