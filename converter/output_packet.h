// The output packet: an object that owns the file, its write-back buffer,
// where the packet stands on disk and the first failure. It creates the
// file, takes each message's bytes into the buffer, brings the disk up to
// date and closes the file; the writers call it and no host-file function.
// It knows nothing else of the conversion.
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
#include <ctime>
#include <memory>
#include <string_view>

#include "hidden_names.h"
#include "host_file.h"
#include "output_directory.h"
#include "packet_diagnostics.h"
#include "packet_status.h"
#include "type2_layout.h"

class OutputPacket {
 public:
  OutputPacket() noexcept = default;
  // An output still open is closed as a run that did not end whole.
  ~OutputPacket();
  OutputPacket(const OutputPacket&) = delete;
  OutputPacket& operator=(const OutputPacket&) = delete;

  // The output is the file `name`.
  void name_file(const char* name) noexcept { name_ = name; }
  // The output is a packet in `directory`: its name is reserved now, the
  // first free one from the number of seconds of `now` on (see
  // reserve_packet_name), and the output's name is its path there. Where the
  // reservation fails, the output keeps the directory's name, and prepare
  // refuses it.
  void name_in_directory(const char* directory, std::time_t now) noexcept;

  // The name the reports and the banner give the output.
  const char* name() const noexcept { return name_; }
  // The file is open: created and not yet closed.
  bool is_open() const noexcept { return handle_ != NO_FILE; }
  // The output is a packet in a directory, and whether it has its name yet.
  bool in_directory() const noexcept { return directory_.chosen; }
  bool named() const noexcept { return directory_.named; }

  // Makes way for the output: deletes what stands at its name, unless it
  // must not be destroyed. The input packet (by whatever name or hard
  // link), a directory, a device, a FIFO or a socket are left as they are,
  // and so is a link to one of the last four, a name in /proc or a link
  // into /proc or /dev, another user's file that cannot be deleted, and
  // anything when the name cannot be looked at; any other symbolic link is
  // deleted, not followed.
  // A packet in a directory has its reserved file, or is refused as the
  // reservation was. PS_OK; PS_OPEN_ERROR, with the reason on `report`;
  // PS_NO_MEMORY when there is no room for the write-back buffer (nothing
  // touched).
  PacketStatus prepare(PacketDiagnostics& report) noexcept;

  // Creates the output, after prepare, holding the packet header and its
  // end marker from the moment it appears; a regular file of the user's
  // own that could not be deleted is taken over instead. PS_OK;
  // PS_OPEN_ERROR with the reason on `report`; PS_WRITE_ERROR (recorded as
  // the output's failure) when the empty packet cannot be written, and then
  // no file of the output's name is left but one taken over.
  PacketStatus create(const unsigned char (&header)[TYPE2_HEADER_SIZE],
                      PacketDiagnostics& report) noexcept;

  // The first failed write (PS_WRITE_ERROR), PS_OK while there was none;
  // once set, nothing more is written and the run ends with it. Its errno
  // is kept for its report.
  bool failed() const noexcept { return failure_ != PS_OK; }
  PacketStatus failure() const noexcept { return failure_; }
  int failure_errno() const noexcept { return failure_errno_; }

  // A message's bytes, handed over piece by piece from begin to end; each
  // is copied once, into the write-back buffer. False once the output has
  // failed.
  void begin_message() noexcept { message_start_ = content_end(); }
  bool write(const void* bytes, std::size_t count) noexcept {
    // Most pieces fit the room left: they cost a copy and no call.
    if (count > room_) return write_through(bytes, count);
    std::memcpy(buffer_.get() + size_, bytes, count);
    size_ += count;
    room_ -= count;
    return true;
  }
  bool write(std::string_view text) noexcept { return write(text.data(), text.size()); }
  // The buffer's room for `count` bytes of the message, to be written there
  // in place and then taken with commit; nullptr when the room is smaller
  // (always once the output has failed, and while it is not open), and then
  // the bytes go through write, which makes room.
  unsigned char* room(std::size_t count) noexcept {
    return count <= room_ && count > 0 ? buffer_.get() + size_ : nullptr;
  }
  // Takes the first `count` bytes written in place at room, no more than
  // it was asked for.
  void commit(std::size_t count) noexcept {
    size_ += count;
    room_ -= count;
  }
  // The message is complete with the NUL that ends its text.
  bool end_message() noexcept;

  // Brings the disk up to date with every complete message now, as the
  // close does, while the output stays open; nothing while none is open.
  // False once the output has failed.
  bool sync() noexcept;

  // Closes the output if it is open: brings the disk up to date with every
  // complete message and drops a message that was not ended (a run that was
  // interrupted in the middle of one). A failed write or close counts as a
  // failed write. A packet in a directory is given its name here, unless the
  // run did not end `whole` (it failed or was interrupted) or the output
  // failed: then it is removed, and the directory holds no name of it. A
  // name that something else took meanwhile is reported on `report`.
  void close(PacketDiagnostics& report, bool whole = true) noexcept;

 private:
  bool write_through(const void* bytes, std::size_t count) noexcept;
  std::int64_t content_end() const noexcept {
    return buffer_start_ + static_cast<std::int64_t>(size_);
  }
  std::int64_t linked_length() const noexcept;
  bool record_failure(PacketStatus failure) noexcept;
  PacketStatus refuse(PacketDiagnostics& report, const char* reason, int error) const noexcept;
  int cut_behind_end_marker() noexcept;
  void roll_back() noexcept;
  bool write_failed() noexcept;
  bool flush() noexcept;
  bool name_packet(PacketDiagnostics& report) noexcept;
  FileHandle create_file() noexcept;
  int publish(FileHandle handle) noexcept;
  void discard(FileHandle handle) noexcept;
  void release() noexcept;

  FileHandle handle_ = NO_FILE;  // the open file; NO_FILE while none is open
  // The output's name, borrowed from the command line, or the path of the
  // packet in the output's directory.
  const char* name_ = nullptr;
  OutputDirectory directory_;  // where the output is a directory: the packet's name in it
  // The hidden name that the file stands under until it has its own: a
  // packet in a directory's until the close, an output's where /proc is
  // missing until the create.
  HiddenName hidden_;
  // The write-back buffer. Offsets are the file's.
  std::unique_ptr<unsigned char[]> buffer_;
  std::int64_t buffer_start_ = 0;  // the offset of buffer_[0]
  std::size_t size_ = 0;           // bytes in the buffer
  // Bytes the buffer has room for; 0 once the output has failed, so that
  // every write takes the way that reports it.
  std::size_t room_ = 0;
  // Where the end marker that a reader stops at stands on disk: every
  // message before it is there whole.
  std::int64_t linked_end_ = 0;
  // The first byte of the message being written; -1 between messages.
  std::int64_t message_start_ = -1;
  // How far the file reaches on disk.
  std::int64_t disk_end_ = 0;
  // The old file could not be deleted: the create takes it over.
  bool take_over_ = false;
  PacketStatus failure_ = PS_OK;
  int failure_errno_ = 0;
};
