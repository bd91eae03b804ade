// The reading of a type 3 packet over bytes in memory, step by step as the
// format and the loop are described, for comparison with the toolkit.
#include "reference_reader.h"

#include <algorithm>

#include "packet_reader.h"
#include "packet_records.h"
#include "packet_status.h"

namespace fuzz {

namespace {

constexpr std::size_t LINE_SIZE = 256;
constexpr std::size_t CHUNK_SIZE = 4096;
constexpr int RETRIES = 15;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  // One line: up to its CR, cut at a NUL (the file then stands behind the
  // whole read) or after 256 bytes; none at the end of the file. A line
  // cut after 256 bytes is too long, and damages its header.
  std::optional<std::string> line() {
    too_long_ = false;
    if (at_ >= bytes_.size()) return std::nullopt;
    const std::string_view read = bytes_.substr(at_, LINE_SIZE);
    const std::size_t stop = read.find_first_of(std::string_view("\r\0", 2));
    too_long_ = stop == std::string_view::npos && read.size() == LINE_SIZE;
    if (stop != std::string_view::npos && read[stop] == '\r') {
      at_ += stop + 1;
      return std::string(read.substr(0, stop));
    }
    at_ += read.size();
    return std::string(read.substr(0, stop));
  }

  // Whether the line read last was cut after 256 bytes.
  bool too_long() const { return too_long_; }

  // Through the next NUL; false at the end of the file.
  bool skip() {
    const std::size_t nul = bytes_.find('\0', at_);
    if (nul == std::string_view::npos) {
      at_ = bytes_.size();
      return false;
    }
    at_ = nul + 1;
    return true;
  }

  // The next chunk of a text, ending after its NUL; empty at the end.
  std::string chunk() {
    const std::string_view read = bytes_.substr(std::min(at_, bytes_.size()), CHUNK_SIZE);
    const std::size_t nul = read.find('\0');
    const std::size_t length = nul == std::string_view::npos ? read.size() : nul + 1;
    at_ += length;
    return std::string(read.substr(0, length));
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool too_long_ = false;
};

Field copy(const std::string& line) { return line.empty() ? Field() : Field(line); }

// The additional lines up to the empty line, the end of the file or a line
// with an empty name; none when they hold more than EXTENSION_ROOM_MAX
// bytes, each line counted with its name, its value and its record, or when
// one is too long. The reading then stands behind the line that went past
// the bound.
std::optional<std::vector<Extension>> extensions(Reader& reader) {
  std::vector<Extension> lines;
  std::size_t room = 0;
  for (;;) {
    const std::optional<std::string> line = reader.line();
    if (!line || line->empty()) return lines;
    if (reader.too_long()) return std::nullopt;
    const std::size_t space = line->find(' ');
    Extension extension;
    extension.name = line->substr(0, space);
    if (space != std::string::npos) {
      const std::size_t value = line->find_first_not_of(" \t", space + 1);
      if (value != std::string::npos) extension.value = line->substr(value);
    }
    const std::string& name = extension.name;
    if (name.size() >= 2 && (name[0] == 'X' || name[0] == 'x') && name[1] == '-') continue;
    if (name.empty()) return lines;
    room += sizeof(ExtensionLine) + name.size() + extension.value.value_or("").size();
    if (room > static_cast<std::size_t>(EXTENSION_ROOM_MAX)) return std::nullopt;
    lines.push_back(std::move(extension));
  }
}

std::optional<ReferencePacketHeader> packet_header(Reader& reader, std::int16_t& status) {
  status = PS_NOT_TYPE3;
  const std::optional<std::string> signature = reader.line();
  if (!signature || *signature != "3ASCII") return std::nullopt;
  status = PS_BAD_PKT_HEADER;
  ReferencePacketHeader header;
  Field* const fixed[] = {&header.from, &header.to, &header.creator, &header.password,
                          &header.area};
  for (Field* field : fixed) {
    const std::optional<std::string> line = reader.line();
    if (!line || reader.too_long()) return std::nullopt;
    *field = copy(*line);
    if (field == &header.creator && !header.creator) return std::nullopt;
  }
  if (!header.to && !header.area) return std::nullopt;
  std::optional<std::vector<Extension>> lines = extensions(reader);
  if (!lines) return std::nullopt;
  header.extensions = std::move(*lines);
  status = PS_OK;
  return header;
}

std::optional<ReferenceMessage> message_header(Reader& reader, std::int16_t& status) {
  for (int retries = 0;; ++retries) {
    status = PS_END_OF_PKT;
    const std::optional<std::string> first = reader.line();
    if (!first || first->empty()) return std::nullopt;
    status = PS_BAD_MSG_HEADER;
    ReferenceMessage message;
    message.from = copy(*first);
    Field* const fixed[] = {&message.to,   &message.subject, &message.date,
                            &message.area, &message.id,      &message.ref};
    bool damaged = reader.too_long();
    for (Field* field : fixed) {
      if (damaged) break;
      const std::optional<std::string> line = reader.line();
      if (!line || reader.too_long()) {
        damaged = true;
        break;
      }
      *field = copy(*line);
      if ((field == &message.date || field == &message.id) && !*field) {
        damaged = true;
        break;
      }
    }
    if (!damaged) {
      std::optional<std::vector<Extension>> lines = extensions(reader);
      if (lines) {
        message.extensions = std::move(*lines);
        status = PS_OK;
        return message;
      }
    }
    if (!reader.skip()) {
      status = PS_END_OF_PKT;
      return std::nullopt;
    }
    if (retries == RETRIES) {
      status = PS_BAD_MSG_HEADER;
      return std::nullopt;
    }
  }
}

bool ends_message(const std::string& chunk) { return !chunk.empty() && chunk.back() == '\0'; }

}  // namespace

ReferenceRun reference_process(const std::uint8_t* data, std::size_t size,
                               const ReferenceHooks& hooks) {
  ReferenceRun run;
  Reader reader(data, size);
  std::optional<ReferencePacketHeader> header = packet_header(reader, run.status);
  if (!header) return run;
  run.header_read = true;
  run.header = *header;
  if (const std::int16_t refusal = hooks.packet_header_refusal(run.header)) {
    run.status = refusal;
    return run;
  }
  for (;;) {
    std::optional<ReferenceMessage> message = message_header(reader, run.status);
    if (!message) return run;
    std::string chunk = reader.chunk();
    if (chunk.empty()) continue;  // nothing was left in the file
    ++run.count;
    if (const std::int16_t refusal = hooks.message_refusal(run.header, *message)) {
      run.status = refusal;
      return run;
    }
    message->chunks.push_back(chunk);
    while (chunk.size() == CHUNK_SIZE && !ends_message(chunk)) {
      chunk = reader.chunk();
      if (chunk.empty()) break;
      message->chunks.push_back(chunk);
    }
    run.messages.push_back(std::move(*message));
  }
}

}  // namespace fuzz
