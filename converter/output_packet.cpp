// The output packet: creating it, the write-back buffer, bringing the disk
// up to date, closing, and the first failure.
#include "output_packet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "hidden_names.h"
#include "host_output.h"
#include "stop_request.h"

namespace {

// At the end of a message the disk is brought up to date once the buffer
// holds this much: fewer and larger writes cost the system markedly less
// than 64 KiB ones at the odd offsets where messages end. The builds for the
// failure tests and the fuzzers set a smaller one, so that their small
// packets reach the disk several times, in the middle of messages too.
#ifdef PACKET_FLUSH_SIZE
constexpr std::size_t FLUSH_SIZE = PACKET_FLUSH_SIZE;
#else
constexpr std::size_t FLUSH_SIZE = std::size_t{512} * 1024;
#endif

// Room for what a message adds before its end reaches the flush size; a
// larger message is written out in the middle.
constexpr std::size_t BUFFER_SIZE = 2 * FLUSH_SIZE;

// The end marker behind the last message: a message type of 0. Behind the
// packet header alone a third zero byte stands, which the first message
// writes over.
constexpr unsigned char END_MARKER[3] = {0, 0, 0};
constexpr std::size_t MARKER_SIZE = 2;
constexpr std::size_t EMPTY_PACKET_SIZE = TYPE2_HEADER_SIZE + 3;

// The low byte of a message type of 2, the first byte of every message.
constexpr unsigned char MESSAGE_TYPE_LOW = 2;

}  // namespace

OutputPacket::~OutputPacket() {
  PacketDiagnostics silent;
  close(silent, false);
}

void OutputPacket::name_in_directory(const char* directory, std::time_t now) noexcept {
  name_ = directory;
  reserve_packet_name(&directory_, &hidden_, directory, now);
  if (directory_.reserved != NO_FILE) name_ = directory_.path;
}

// Why the output was refused, on the run's diagnostics, which name it.
PacketStatus OutputPacket::refuse(PacketDiagnostics& report, const char* reason,
                                  int error) const noexcept {
  report.file_failure(name_, "%s", reason);
  errno = error;
  return PS_OPEN_ERROR;
}

// Keeps the first failure only: it is the one that stopped the conversion.
bool OutputPacket::record_failure(PacketStatus failure) noexcept {
  if (failure_ == PS_OK) {
    failure_ = failure;
    failure_errno_ = errno;
  }
  return false;
}

// The length of the packet that ends at the linked end marker: the empty
// packet keeps the header writer's third zero byte.
std::int64_t OutputPacket::linked_length() const noexcept {
  return linked_end_ == static_cast<std::int64_t>(TYPE2_HEADER_SIZE)
             ? static_cast<std::int64_t>(EMPTY_PACKET_SIZE)
             : linked_end_ + static_cast<std::int64_t>(MARKER_SIZE);
}

// Cuts off what stands on disk behind the linked end marker. The marker's
// two bytes were never written but as zeros; the empty packet's third zero
// byte may have been. 0, or -1.
int OutputPacket::cut_behind_end_marker() noexcept {
  const std::int64_t length = linked_length();
  if (host_write_at(handle_, END_MARKER, sizeof END_MARKER, linked_end_) != 0 ||
      host_truncate(handle_, length) != 0)
    return -1;
  disk_end_ = length;
  return 0;
}

// Puts the disk back as it stood at the linked end marker, after a failed
// write, which may have reached any byte behind it.
void OutputPacket::roll_back() noexcept {
  const int error = errno;
  cut_behind_end_marker();
  size_ = 0;
  errno = error;
}

bool OutputPacket::write_failed() noexcept {
  record_failure(PS_WRITE_ERROR);
  room_ = 0;
  roll_back();
  return false;
}

// Writes the buffer behind the linked end marker, with the first byte of
// every message that is not complete on disk kept at 0, and an end marker
// behind it all; then takes in the complete messages with the byte that
// their first one's type begins with.
bool OutputPacket::flush() noexcept {
  if (failed()) return false;
  const std::int64_t end = content_end();
  const std::int64_t boundary = message_start_ >= 0 ? message_start_ : end;
  if (size_ > 0) {
    unsigned char* bytes = buffer_.get();
    const auto hold = [&](std::int64_t at) {
      if (at >= buffer_start_ && at < end) bytes[at - buffer_start_] = 0;
    };
    hold(linked_end_);
    hold(message_start_);
    std::memcpy(bytes + size_, END_MARKER, MARKER_SIZE);
    if (host_write_at(handle_, bytes, size_ + MARKER_SIZE, buffer_start_) != 0)
      return write_failed();
    disk_end_ = std::max(disk_end_, end + static_cast<std::int64_t>(MARKER_SIZE));
    buffer_start_ = end;
    size_ = 0;
    room_ = BUFFER_SIZE;
  }
  if (boundary > linked_end_) {
    if (host_write_at(handle_, &MESSAGE_TYPE_LOW, 1, linked_end_) != 0) return write_failed();
    linked_end_ = boundary;
  }
  return true;
}

PacketStatus OutputPacket::prepare(PacketDiagnostics& report) noexcept {
  buffer_.reset(new (std::nothrow) unsigned char[BUFFER_SIZE + MARKER_SIZE]);
  if (!buffer_) return PS_NO_MEMORY;
  // A packet in a directory has its own file already, under a hidden name;
  // nothing stands in its way.
  if (directory_.chosen) {
    if (directory_.reserved != NO_FILE) return PS_OK;
    return refuse(report, std::strerror(directory_.reserve_error), directory_.reserve_error);
  }
  OutputTarget target = OutputTarget::nothing;
  if (host_inspect_output(name_, &target) != 0) {
    const int error = errno;
    return refuse(report, std::strerror(error), error);
  }
  switch (target) {
    case OutputTarget::open_input:
      return refuse(report, "is the input packet; not replaced", EEXIST);
    case OutputTarget::directory:
      return refuse(report, "is a directory; left as it is", EISDIR);
    case OutputTarget::other_kind:
      return refuse(report, "is not a regular file; left as it is", EEXIST);
    case OutputTarget::system_link:
      return refuse(report, "is in /proc, or a link into /proc or /dev; left as it is", EEXIST);
    case OutputTarget::nothing:
      return PS_OK;
    case OutputTarget::regular_file:
    case OutputTarget::symbolic_link:
      break;
  }
  if (host_delete(name_) == 0 || errno == ENOENT) return PS_OK;
  const int error = errno;
  // A regular file that cannot be deleted (its directory is not writable)
  // is still replaced whole, where it is the user's own; another user's
  // (in a sticky directory such as /tmp) is never written into, nor is a
  // link ever followed.
  if (target == OutputTarget::symbolic_link) return refuse(report, std::strerror(error), error);
  if (!host_is_users_own(name_)) {
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "cannot be deleted (%s) and belongs to another user; left as it is",
                  std::strerror(error));
    return refuse(report, reason, error);
  }
  take_over_ = true;
  return PS_OK;
}

// A new file for the output, which publish names; where /proc is missing,
// so that a file made without a name cannot be given one, it is made under
// a hidden name beside the output's, from the number of seconds now on.
FileHandle OutputPacket::create_file() noexcept {
  bool unnameable = false;
  const FileHandle handle = host_create(name_, &unnameable);
  if (!unnameable) return handle;
  auto number = static_cast<std::uint32_t>(std::time(nullptr));
  return create_hidden(name_, true, false, &number, &hidden_);
}

// Gives the file of create_file the output's name; 0, or -1.
int OutputPacket::publish(FileHandle handle) noexcept {
  return hidden_.directory != NO_FILE ? publish_hidden(&hidden_, name_)
                                      : host_publish(handle, name_);
}

// Closes a file of create_file, or the reserved one of a packet in a
// directory, that is not to be kept.
void OutputPacket::discard(FileHandle handle) noexcept {
  if (hidden_.directory != NO_FILE)
    discard_hidden(handle, &hidden_);
  else
    host_discard(handle, NO_FILE, name_);
}

PacketStatus OutputPacket::create(const unsigned char (&header)[TYPE2_HEADER_SIZE],
                                  PacketDiagnostics& report) noexcept {
  const FileHandle handle = directory_.chosen ? directory_.reserved
                            : take_over_      ? host_reuse(name_)
                                              : create_file();
  directory_.reserved = NO_FILE;
  if (handle == NO_FILE) {
    const int error = errno;
    return refuse(
        report,
        error == EEXIST ? "something else stands there now; left as it is" : std::strerror(error),
        error);
  }
  // The empty packet is on disk before the file has its name. A file taken
  // over gets it over its old bytes, which are then cut off.
  unsigned char empty_packet[EMPTY_PACKET_SIZE] = {};
  std::memcpy(empty_packet, header, TYPE2_HEADER_SIZE);
  if (host_write_at(handle, empty_packet, sizeof empty_packet, 0) != 0 ||
      (take_over_ && host_truncate(handle, sizeof empty_packet) != 0)) {
    record_failure(PS_WRITE_ERROR);
    if (take_over_)
      host_close(handle);
    else
      discard(handle);
    errno = failure_errno_;
    return PS_WRITE_ERROR;
  }
  // A packet in a directory gets its name only at the close, once whole.
  if (!directory_.chosen && publish(handle) != 0) {
    const int error = errno;
    discard(handle);
    return refuse(
        report,
        error == EEXIST ? "something else stands there now; left as it is" : std::strerror(error),
        error);
  }
  handle_ = handle;
  linked_end_ = buffer_start_ = static_cast<std::int64_t>(TYPE2_HEADER_SIZE);
  disk_end_ = static_cast<std::int64_t>(EMPTY_PACKET_SIZE);
  size_ = 0;
  room_ = BUFFER_SIZE;
  message_start_ = -1;
  return PS_OK;
}

bool OutputPacket::write_through(const void* bytes, std::size_t count) noexcept {
  // Nothing is taken once the output has failed, or before it is created
  // and after it is closed, when there is no buffer to take it.
  if (failed() || !buffer_ || handle_ == NO_FILE) return false;
  const auto* from = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    if (room_ == 0 && !flush()) return false;
    const std::size_t part = std::min(count, room_);
    std::memcpy(buffer_.get() + size_, from, part);
    size_ += part;
    room_ -= part;
    from += part;
    count -= part;
  }
  return true;
}

bool OutputPacket::end_message() noexcept {
  if (!write(END_MARKER, 1)) return false;
  message_start_ = -1;
  return size_ < FLUSH_SIZE || flush();
}

// Gives the whole packet in a directory its name, or leaves none: false
// once the output has failed.
bool OutputPacket::name_packet(PacketDiagnostics& report) noexcept {
  const std::uint32_t reserved = directory_.number;
  if (host_sync(handle_) != 0) return record_failure(PS_WRITE_ERROR);
  // The sync takes a while: an interruption during it still leaves no name.
  if (pkt_stop_requested()) return false;
  if (take_packet_name(&hidden_, &directory_.number) != 0) return record_failure(PS_WRITE_ERROR);
  directory_.named = true;
  if (directory_.number == reserved) return true;
  // Something that keeps no reservation took the name that the banner
  // named.
  char taken[sizeof directory_.path];
  std::memcpy(taken, directory_.path, sizeof taken);
  set_packet_path(&directory_);
  report.file_failure(taken, "taken meanwhile; the packet is %s", directory_.path);
  return true;
}

void OutputPacket::release() noexcept {
  handle_ = NO_FILE;
  buffer_.reset();
  size_ = room_ = 0;
}

bool OutputPacket::sync() noexcept { return handle_ == NO_FILE || flush(); }

void OutputPacket::close(PacketDiagnostics& report, bool whole) noexcept {
  // A reservation that the run did not come to use.
  if (directory_.reserved != NO_FILE) discard_hidden(directory_.reserved, &hidden_);
  directory_.reserved = NO_FILE;
  if (handle_ == NO_FILE) return;
  if (message_start_ >= 0) {
    // A message that was not ended is left out, with what of it reached
    // the disk already.
    if (message_start_ >= buffer_start_) {
      size_ = static_cast<std::size_t>(message_start_ - buffer_start_);
    } else {
      buffer_start_ = message_start_;
      size_ = 0;
    }
    message_start_ = -1;
  }
  if (flush() && disk_end_ > linked_length() && cut_behind_end_marker() != 0)
    record_failure(PS_WRITE_ERROR);
  if (directory_.chosen && (!whole || failed() || !name_packet(report))) {
    // A run that did not end whole leaves no name in the directory.
    discard_hidden(handle_, &hidden_);
    release();
    return;
  }
  // Data that the system had accepted may still be lost at the close: a
  // failed close is a failed write, and a packet in a directory loses its
  // name again.
  if (host_close(handle_) != 0) {
    record_failure(PS_WRITE_ERROR);
    if (directory_.named && host_delete(directory_.path) == 0) directory_.named = false;
  }
  release();
}
