// The stream reader of type 3 ASCII packets.
#include "packet_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace {

// Bytes looked at in one go by a header's lines: the lines of a usual
// header, with room for one of the longest.
constexpr std::size_t HEADER_WINDOW = 4096;

// The lines of a header, read in the file's buffer. Each line is exactly
// what pkt_read_line gives: while a whole line's reach (LINE_READ_SIZE
// bytes) lies in the window, it is cut out in place; near the end of the
// file, where fewer bytes are left, pkt_read_line itself reads it.
class HeaderLines {
 public:
  explicit HeaderLines(FileHandle handle) noexcept : handle_(handle) {}
  HeaderLines(const HeaderLines&) = delete;
  HeaderLines& operator=(const HeaderLines&) = delete;
  ~HeaderLines() { settle(); }

  // The next line, valid until the next call; false at the end of the file
  // or on a read failure.
  bool next(std::string_view& line) noexcept {
    if (count_ - used_ < static_cast<std::size_t>(LINE_READ_SIZE)) {
      const std::int64_t count = refill();
      if (count < 0) return false;
      if (count < LINE_READ_SIZE) {
        if (pkt_read_line(spare_, LINE_READ_SIZE, handle_) == nullptr) return false;
        line = spare_;
        return true;
      }
    }
    const char* start = bytes_ + used_;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', LINE_READ_SIZE));
    const std::size_t scanned = cr != nullptr ? static_cast<std::size_t>(cr - start) : LINE_READ_SIZE;
    const auto* nul = static_cast<const char*>(std::memchr(start, '\0', scanned));
    const std::size_t length = nul != nullptr ? static_cast<std::size_t>(nul - start) : scanned;
    line = std::string_view(start, length);
    // Behind the CR; a line cut by a NUL or by its length leaves all the
    // bytes it looked at behind.
    used_ += cr != nullptr && nul == nullptr ? length + 1 : LINE_READ_SIZE;
    return true;
  }

  // Moves the file's position behind the lines read so far.
  void settle() noexcept {
    if (used_ > 0) host_consume(handle_, used_);
    bytes_ = nullptr;
    count_ = used_ = 0;
  }

 private:
  // A new window at the position; the count of bytes in it, which is less
  // than a line's reach only where the file ends, or -1. A window shorter
  // than that is not kept.
  std::int64_t refill() noexcept {
    settle();
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle_, HEADER_WINDOW, &bytes);
    if (count >= LINE_READ_SIZE) {
      bytes_ = bytes;
      count_ = static_cast<std::size_t>(count);
    }
    return count;
  }

  FileHandle handle_;
  const char* bytes_ = nullptr;
  std::size_t count_ = 0;
  std::size_t used_ = 0;
  char spare_[LINE_READ_SIZE + 1];
};

bool is_dropped_name(std::string_view line) noexcept {
  return line.size() >= 2 && (line[0] == 'X' || line[0] == 'x') && line[1] == '-';
}

// Fills `element` from one additional line: the name up to the first blank,
// the value behind the blanks and tabs that follow it. False when the name
// is empty or memory is exhausted.
bool store_extension(ExtensionLine& element, std::string_view line) noexcept {
  std::string_view name = line;
  std::string_view value;
  if (const std::size_t space = line.find(' '); space != std::string_view::npos) {
    name = line.substr(0, space);
    value = line.substr(space + 1);
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
  }
  if (name.empty()) return false;
  try {
    element.name.assign(name);
  } catch (const std::bad_alloc&) {
    return false;
  }
  pkt_store_text(element.value, value);
  return true;
}

// Reads the additional lines up to the empty line (or the end of the file)
// into `list` in file order, reusing the elements it already has. A line
// that cannot be stored ends the list, with success.
void read_extensions(HeaderLines& lines, std::unique_ptr<ExtensionLine>& list) noexcept {
  std::unique_ptr<ExtensionLine>* slot = &list;
  std::string_view line;
  while (lines.next(line) && !line.empty()) {
    if (is_dropped_name(line)) continue;
    if (!*slot) slot->reset(new (std::nothrow) ExtensionLine);
    if (!*slot || !store_extension(**slot, line)) break;
    slot = &(*slot)->next;
  }
  slot->reset();
}

// Reads the fixed lines of a message header behind its From line. False as
// soon as the message is damaged: a line missing, or Date or ID empty.
bool read_message_lines(HeaderLines& lines, MessageHeader& header) noexcept {
  struct Field {
    Text MessageHeader::*member;
    bool required;
  };
  static constexpr Field FIELDS[] = {
      {&MessageHeader::to, false},   {&MessageHeader::subject, false},
      {&MessageHeader::date, true},  {&MessageHeader::area, false},
      {&MessageHeader::id, true},    {&MessageHeader::ref, false},
  };
  std::string_view line;
  for (const Field& field : FIELDS) {
    if (!lines.next(line)) return false;
    Text& text = header.*field.member;
    pkt_store_text(text, line);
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
  HeaderLines lines(handle);
  std::string_view line;
  if (!lines.next(line) || line != "3ASCII") return nullptr;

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
    if (!lines.next(line)) return pkt_free_header(std::move(header));
    Text& text = (*header).*member;
    pkt_store_text(text, line);
    if (member == &PacketHeader::creator && !text) return pkt_free_header(std::move(header));
  }
  if (!header->area && !header->to) return pkt_free_header(std::move(header));
  read_extensions(lines, header->extensions);
  *status = PS_OK;
  return header;
}

MessageHeaderPtr pkt_read_msg_header(FileHandle handle, MessageHeaderPtr previous,
                                     PacketStatus* status) noexcept {
  // The previous record is reused: its texts and list elements keep their
  // room, so that most messages allocate nothing.
  MessageHeaderPtr header = std::move(previous);
  for (int retries = 0;; ++retries) {
    *status = PS_END_OF_PKT;
    HeaderLines lines(handle);
    std::string_view line;
    if (!lines.next(line) || line.empty()) return nullptr;
    if (!header) header = pkt_new_msg_header();
    if (!header) {
      *status = PS_NO_MEMORY;
      return nullptr;
    }
    *status = PS_BAD_MSG_HEADER;
    pkt_store_text(header->from, line);
    if (header->from && read_message_lines(lines, *header)) {
      read_extensions(lines, header->extensions);
      *status = PS_OK;
      return header;
    }
    // Damaged: skip through this message's NUL and try the next one.
    lines.settle();
    if (pkt_skip_message(handle, status) == -1) return nullptr;
    if (retries == MSG_HEADER_RETRIES) {
      *status = PS_BAD_MSG_HEADER;
      return nullptr;
    }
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
