// The output packet: creating it, the write-back buffer, bringing the disk
// up to date, closing, and the first failure.
#include "output_packet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "conversion_context.h"
#include "host_file.h"
#include "interruption.h"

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

// Why the output was refused, on the run's diagnostics, which name it.
void report_output(const ConversionContext* context, const char* reason) noexcept {
  if (context->diagnostics != nullptr)
    context->diagnostics->file_failure(context->out_name, "%s", reason);
}

PacketStatus refuse(const ConversionContext* context, const char* reason, int error) noexcept {
  report_output(context, reason);
  errno = error;
  return PS_OPEN_ERROR;
}

// Keeps the first failure only: it is the one that stopped the conversion.
bool record_failure(ConversionContext* context, PacketStatus failure) noexcept {
  if (context->output_failure == PS_OK) {
    context->output_failure = failure;
    context->output_errno = errno;
  }
  return false;
}

// The length of the packet that ends at the linked end marker: the empty
// packet keeps the header writer's third zero byte.
std::int64_t linked_length(const OutputState& out) noexcept {
  return out.linked_end == static_cast<std::int64_t>(TYPE2_HEADER_SIZE)
             ? static_cast<std::int64_t>(EMPTY_PACKET_SIZE)
             : out.linked_end + static_cast<std::int64_t>(MARKER_SIZE);
}

std::int64_t content_end(const OutputState& out) noexcept {
  return out.buffer_start + static_cast<std::int64_t>(out.size);
}

// Cuts off what stands on disk behind the linked end marker. The marker's
// two bytes were never written but as zeros; the empty packet's third zero
// byte may have been. 0, or -1.
int cut_behind_end_marker(ConversionContext* context) noexcept {
  OutputState& out = context->output;
  const std::int64_t length = linked_length(out);
  if (host_write_at(context->out_handle, END_MARKER, sizeof END_MARKER, out.linked_end) != 0 ||
      host_truncate(context->out_handle, length) != 0)
    return -1;
  out.disk_end = length;
  return 0;
}

// Puts the disk back as it stood at the linked end marker, after a failed
// write, which may have reached any byte behind it.
void roll_back(ConversionContext* context) noexcept {
  const int error = errno;
  cut_behind_end_marker(context);
  context->output.size = 0;
  errno = error;
}

bool write_failed(ConversionContext* context) noexcept {
  record_failure(context, PS_WRITE_ERROR);
  context->output.room = 0;
  roll_back(context);
  return false;
}

// Writes the buffer behind the linked end marker, with the first byte of
// every message that is not complete on disk kept at 0, and an end marker
// behind it all; then takes in the complete messages with the byte that
// their first one's type begins with.
bool flush(ConversionContext* context) noexcept {
  OutputState& out = context->output;
  if (out_failed(context)) return false;
  const std::int64_t end = content_end(out);
  const std::int64_t boundary = out.message_start >= 0 ? out.message_start : end;
  if (out.size > 0) {
    unsigned char* bytes = out.buffer.get();
    const auto hold = [&](std::int64_t at) {
      if (at >= out.buffer_start && at < end) bytes[at - out.buffer_start] = 0;
    };
    hold(out.linked_end);
    hold(out.message_start);
    std::memcpy(bytes + out.size, END_MARKER, MARKER_SIZE);
    if (host_write_at(context->out_handle, bytes, out.size + MARKER_SIZE, out.buffer_start) != 0)
      return write_failed(context);
    out.disk_end = std::max(out.disk_end, end + static_cast<std::int64_t>(MARKER_SIZE));
    out.buffer_start = end;
    out.size = 0;
    out.room = BUFFER_SIZE;
  }
  if (boundary > out.linked_end) {
    if (host_write_at(context->out_handle, &MESSAGE_TYPE_LOW, 1, out.linked_end) != 0)
      return write_failed(context);
    out.linked_end = boundary;
  }
  return true;
}

}  // namespace

PacketStatus out_prepare(ConversionContext* context) noexcept {
  OutputState& out = context->output;
  out.buffer.reset(new (std::nothrow) unsigned char[BUFFER_SIZE + MARKER_SIZE]);
  if (!out.buffer) return PS_NO_MEMORY;
  // A packet in a directory has its own file already, under a hidden name;
  // nothing stands in its way.
  if (const OutputDirectory& directory = context->directory; directory.chosen) {
    if (directory.reserved != NO_FILE) return PS_OK;
    return refuse(context, std::strerror(directory.reserve_error), directory.reserve_error);
  }
  OutputTarget target = OutputTarget::nothing;
  if (host_inspect_output(context->out_name, &target) != 0) {
    const int error = errno;
    return refuse(context, std::strerror(error), error);
  }
  switch (target) {
    case OutputTarget::open_input:
      return refuse(context, "is the input packet; not replaced", EEXIST);
    case OutputTarget::directory:
      return refuse(context, "is a directory; left as it is", EISDIR);
    case OutputTarget::other_kind:
      return refuse(context, "is not a regular file; left as it is", EEXIST);
    case OutputTarget::nothing:
      return PS_OK;
    case OutputTarget::regular_file:
    case OutputTarget::symbolic_link:
      break;
  }
  if (host_delete(context->out_name) == 0 || errno == ENOENT) return PS_OK;
  // A regular file that cannot be deleted (its directory is not writable)
  // is still replaced whole; a link is never followed.
  if (target == OutputTarget::symbolic_link) {
    const int error = errno;
    return refuse(context, std::strerror(error), error);
  }
  out.take_over = true;
  return PS_OK;
}

PacketStatus out_create(ConversionContext* context,
                        const unsigned char (&header)[TYPE2_HEADER_SIZE]) noexcept {
  OutputState& out = context->output;
  OutputDirectory& directory = context->directory;
  const FileHandle handle = directory.chosen ? directory.reserved
                            : out.take_over  ? host_reuse(context->out_name)
                                             : host_create(context->out_name);
  directory.reserved = NO_FILE;
  if (handle == NO_FILE) {
    const int error = errno;
    return refuse(
        context,
        error == EEXIST ? "something else stands there now; left as it is" : std::strerror(error),
        error);
  }
  // The empty packet is on disk before the file has its name. A file taken
  // over gets it over its old bytes, which are then cut off.
  unsigned char empty_packet[EMPTY_PACKET_SIZE] = {};
  std::memcpy(empty_packet, header, TYPE2_HEADER_SIZE);
  if (host_write_at(handle, empty_packet, sizeof empty_packet, 0) != 0 ||
      (out.take_over && host_truncate(handle, sizeof empty_packet) != 0)) {
    record_failure(context, PS_WRITE_ERROR);
    if (out.take_over)
      host_close(handle);
    else
      host_discard(handle, context->out_name);
    errno = context->output_errno;
    return PS_WRITE_ERROR;
  }
  // A packet in a directory gets its name only at the close, once whole.
  if (!directory.chosen && host_publish(handle, context->out_name) != 0) {
    const int error = errno;
    host_discard(handle, context->out_name);
    return refuse(
        context,
        error == EEXIST ? "something else stands there now; left as it is" : std::strerror(error),
        error);
  }
  context->out_handle = handle;
  out.linked_end = out.buffer_start = static_cast<std::int64_t>(TYPE2_HEADER_SIZE);
  out.disk_end = static_cast<std::int64_t>(EMPTY_PACKET_SIZE);
  out.size = 0;
  out.room = BUFFER_SIZE;
  out.message_start = -1;
  return PS_OK;
}

void out_begin_message(ConversionContext* context) noexcept {
  context->output.message_start = content_end(context->output);
}

bool out_write_through(ConversionContext* context, const void* bytes, std::size_t count) noexcept {
  OutputState& out = context->output;
  // Nothing is taken once the output has failed, or before it is created
  // and after it is closed, when there is no buffer to take it.
  if (out_failed(context) || !out.buffer || context->out_handle == NO_FILE) return false;
  const auto* from = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    if (out.room == 0 && !flush(context)) return false;
    const std::size_t part = std::min(count, out.room);
    std::memcpy(out.buffer.get() + out.size, from, part);
    out.size += part;
    out.room -= part;
    from += part;
    count -= part;
  }
  return true;
}

bool out_end_message(ConversionContext* context) noexcept {
  OutputState& out = context->output;
  if (!out_write(context, END_MARKER, 1)) return false;
  out.message_start = -1;
  return out.size < FLUSH_SIZE || flush(context);
}

namespace {

// Gives the whole packet in a directory its name, or leaves none: false
// once the output has failed.
bool name_packet(ConversionContext* context) noexcept {
  OutputDirectory& directory = context->directory;
  const std::uint32_t reserved = directory.number;
  if (host_sync(context->out_handle) != 0) return record_failure(context, PS_WRITE_ERROR);
  // The sync takes a while: an interruption during it still leaves no name.
  if (interruption_signal() != 0) return false;
  if (host_name_packet(context->out_handle, &directory.number) != 0)
    return record_failure(context, PS_WRITE_ERROR);
  directory.named = true;
  if (directory.number == reserved) return true;
  // Something that keeps no reservation took the name that the banner
  // named.
  char taken[sizeof directory.path];
  std::memcpy(taken, directory.path, sizeof taken);
  set_packet_path(&directory);
  if (context->diagnostics != nullptr)
    context->diagnostics->file_failure(taken, "taken meanwhile; the packet is %s", directory.path);
  return true;
}

void release_output(ConversionContext* context) noexcept {
  context->out_handle = NO_FILE;
  context->output.buffer.reset();
  context->output.size = context->output.room = 0;
}

}  // namespace

bool out_sync(ConversionContext* context) noexcept {
  return context->out_handle == NO_FILE || flush(context);
}

void out_close(ConversionContext* context, bool whole) noexcept {
  OutputDirectory& directory = context->directory;
  // A reservation that the run did not come to use.
  if (directory.reserved != NO_FILE) host_discard(directory.reserved, "");
  directory.reserved = NO_FILE;
  if (context->out_handle == NO_FILE) return;
  OutputState& out = context->output;
  if (out.message_start >= 0) {
    // A message that was not ended is left out, with what of it reached
    // the disk already.
    if (out.message_start >= out.buffer_start) {
      out.size = static_cast<std::size_t>(out.message_start - out.buffer_start);
    } else {
      out.buffer_start = out.message_start;
      out.size = 0;
    }
    out.message_start = -1;
  }
  if (flush(context) && out.disk_end > linked_length(out) && cut_behind_end_marker(context) != 0)
    record_failure(context, PS_WRITE_ERROR);
  if (directory.chosen && (!whole || out_failed(context) || !name_packet(context))) {
    // A run that did not end whole leaves no name in the directory.
    host_discard(context->out_handle, "");
    release_output(context);
    return;
  }
  // Data that the system had accepted may still be lost at the close: a
  // failed close is a failed write, and a packet in a directory loses its
  // name again.
  if (host_close(context->out_handle) != 0) {
    record_failure(context, PS_WRITE_ERROR);
    if (directory.named && host_delete(directory.path) == 0) directory.named = false;
  }
  release_output(context);
}
