// The stream reader of type 3 ASCII packets.
#include "packet_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// A line buffer: LINE_READ_SIZE bytes and the terminator behind them.
using LineBuffer = char[LINE_READ_SIZE + 1];

bool read_header_line(LineBuffer& line, FileHandle handle) noexcept {
  return pkt_read_line(line, LINE_READ_SIZE, handle) != nullptr;
}

bool is_dropped_name(const char* name) noexcept {
  return (name[0] == 'X' || name[0] == 'x') && name[1] == '-';
}

// Turns one additional line into a list element; none when the element or
// its name cannot be made (an empty name, or memory exhausted).
std::unique_ptr<ExtensionLine> split_extension(char* line) noexcept {
  const char* value = nullptr;
  if (char* space = std::strchr(line, ' ')) {
    *space = '\0';
    value = space + 1;
    value += std::strspn(value, " \t");
  }
  std::unique_ptr<ExtensionLine> element(new (std::nothrow) ExtensionLine);
  if (!element) return nullptr;
  Text name = pkt_strdup(line);
  if (!name) return nullptr;
  element->name = std::move(*name);
  element->value = pkt_strdup(value);
  return element;
}

// Reads the additional lines up to the empty line (or the end of the file)
// and appends the stored ones to `list` in file order. Lines that cannot be
// stored end the list, with success.
void read_extensions(FileHandle handle, std::unique_ptr<ExtensionLine>& list) noexcept {
  std::unique_ptr<ExtensionLine>* tail = &list;
  while (*tail) tail = &(*tail)->next;
  LineBuffer line;
  while (read_header_line(line, handle) && line[0] != '\0') {
    if (is_dropped_name(line)) continue;
    std::unique_ptr<ExtensionLine> element = split_extension(line);
    if (!element) return;
    *tail = std::move(element);
    tail = &(*tail)->next;
  }
}

// Reads the fixed lines of a message header behind its From line. False as
// soon as the message is damaged: a line missing, or Date or ID empty.
bool read_message_lines(FileHandle handle, MessageHeader& header) noexcept {
  struct Field {
    Text MessageHeader::*member;
    bool required;
  };
  static constexpr Field FIELDS[] = {
      {&MessageHeader::to, false},   {&MessageHeader::subject, false},
      {&MessageHeader::date, true},  {&MessageHeader::area, false},
      {&MessageHeader::id, true},    {&MessageHeader::ref, false},
  };
  LineBuffer line;
  for (const Field& field : FIELDS) {
    if (!read_header_line(line, handle)) return false;
    Text& text = header.*field.member;
    text = pkt_strdup(line);
    if (field.required && !text) return false;
  }
  return true;
}

}  // namespace

FileHandle pkt_open(FileHandle previous, const char* packet_name, PacketStatus* status) noexcept {
  pkt_close(previous);
  const FileHandle handle = host_open_read(packet_name);
  if (handle == NO_FILE) *status = PS_OPEN_ERROR;
  return handle;
}

FileHandle pkt_close(FileHandle handle) noexcept {
  if (handle != NO_FILE) host_close(handle);
  return NO_FILE;
}

char* pkt_read_line(char* buffer, int size, FileHandle handle) noexcept {
  buffer[0] = '\0';
  if (size <= 0 || host_eof(handle) != 0) return nullptr;
  // The bytes are looked at where they lie; only the line is copied.
  const char* bytes = nullptr;
  const std::int64_t count = host_peek(handle, static_cast<std::size_t>(size), &bytes);
  if (count <= 0) return nullptr;
  const auto read = static_cast<std::size_t>(count);
  const void* cr = std::memchr(bytes, '\r', read);
  const std::size_t scanned = cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes) : read;
  const void* nul = std::memchr(bytes, '\0', scanned);
  const std::size_t line = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : scanned;
  std::memcpy(buffer, bytes, line);
  buffer[line] = '\0';
  // Behind the CR that ends the line; else behind all the bytes read, as a
  // line cut by a NUL or by its length leaves the file.
  host_consume(handle, cr != nullptr && nul == nullptr ? line + 1 : read);
  return buffer;
}

PacketHeaderPtr pkt_read_header(FileHandle handle, PacketHeaderPtr previous,
                                PacketStatus* status) noexcept {
  *status = PS_NOT_TYPE3;
  if (previous) previous = pkt_free_header(std::move(previous));
  LineBuffer line;
  if (!read_header_line(line, handle) || std::strcmp(line, "3ASCII") != 0) return nullptr;

  *status = PS_BAD_PKT_HEADER;
  PacketHeaderPtr header = pkt_new_header();
  if (!header) {
    *status = PS_NO_MEMORY;
    return nullptr;
  }
  Text PacketHeader::*const fixed_lines[] = {&PacketHeader::from, &PacketHeader::to,
                                             &PacketHeader::creator, &PacketHeader::password,
                                             &PacketHeader::area};
  for (Text PacketHeader::*member : fixed_lines) {
    if (!read_header_line(line, handle)) return pkt_free_header(std::move(header));
    Text& text = (*header).*member;
    text = pkt_strdup(line);
    if (member == &PacketHeader::creator && !text) return pkt_free_header(std::move(header));
  }
  if (!header->area && !header->to) return pkt_free_header(std::move(header));
  read_extensions(handle, header->extensions);
  *status = PS_OK;
  return header;
}

MessageHeaderPtr pkt_read_msg_header(FileHandle handle, MessageHeaderPtr previous,
                                     PacketStatus* status) noexcept {
  MessageHeaderPtr in_hand = std::move(previous);
  for (int retries = 0;; ++retries) {
    *status = PS_END_OF_PKT;
    if (in_hand) in_hand = pkt_free_msg_header(std::move(in_hand));
    LineBuffer line;
    if (!read_header_line(line, handle) || line[0] == '\0') return nullptr;
    MessageHeaderPtr header = pkt_new_msg_header();
    if (!header) {
      *status = PS_NO_MEMORY;
      return nullptr;
    }
    *status = PS_BAD_MSG_HEADER;
    header->from = pkt_strdup(line);
    if (header->from && read_message_lines(handle, *header)) {
      read_extensions(handle, header->extensions);
      *status = PS_OK;
      return header;
    }
    // Damaged: skip through this message's NUL and try the next one.
    if (pkt_skip_message(handle, status) == -1) return pkt_free_msg_header(std::move(header));
    if (retries == MSG_HEADER_RETRIES) {
      *status = PS_BAD_MSG_HEADER;
      return pkt_free_msg_header(std::move(header));
    }
    in_hand = std::move(header);
  }
}

std::int64_t pkt_skip_message(FileHandle handle, PacketStatus* status) noexcept {
  for (;;) {
    if (host_eof(handle) != 0) {
      *status = PS_END_OF_PKT;
      return -1;
    }
    const std::int64_t start = host_tell(handle);
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle, SKIP_BLOCK_SIZE, &bytes);
    if (count < 0) {
      *status = PS_READ_ERROR;
      return -1;
    }
    if (count == 0) {
      *status = PS_END_OF_PKT;
      return -1;
    }
    const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(count));
    if (nul == nullptr) {
      host_consume(handle, static_cast<std::size_t>(count));
      continue;
    }
    const auto index = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
    host_consume(handle, index + 1);
    // Without a known start the skip still counts as done.
    return start < 0 ? 0 : start + static_cast<std::int64_t>(index) + 1;
  }
}

std::int16_t pkt_read_text(FileHandle handle, char* buffer, std::int16_t size,
                           PacketStatus* status) noexcept {
  *status = PS_OK;
  if (size <= 0 || host_eof(handle) != 0) return 0;
  const std::int64_t length = host_length(handle);
  const std::int64_t start = host_tell(handle);
  if (length < 0 || start < 0) {
    *status = PS_READ_ERROR;
    return -1;
  }
  if (length <= start) return 0;
  const std::int64_t wanted = std::min<std::int64_t>(size, length - start);
  const char* bytes = nullptr;
  const std::int64_t count = host_peek(handle, static_cast<std::size_t>(wanted), &bytes);
  if (count < 0) {
    *status = PS_READ_ERROR;
    return -1;
  }
  // Only the chunk is copied: the bytes up to and including the first NUL,
  // or all of them.
  const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(count));
  const auto chunk = nul != nullptr
                         ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) + 1
                         : static_cast<std::size_t>(count);
  std::memcpy(buffer, bytes, chunk);
  host_consume(handle, chunk);
  return static_cast<std::int16_t>(chunk);
}
