// lumeno --json. The values are built and escaped by nlohmann::json. Only
// a message's text is written by hand around it: the string is opened,
// each chunk's escaped UTF-8 appended as it comes (json_text.h), then
// closed, so that the memory that a message takes stays bounded however
// long its text is.
#include "json_lines.h"

#include <charconv>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "attribute_names.h"
#include "json_text.h"
#include "node_address.h"
#include "packet_dates.h"

namespace {

using Json = nlohmann::ordered_json;

// The operations below fail on memory exhausted, the one failure that the
// library can have with the values given it: they catch whatever it throws.

// Dumps a value in one line. The decoded texts are UTF-8; should a byte
// not be, it is replaced rather than thrown over.
std::string dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A text of a header, decoded; null where it is absent.
Json text_value(TextDecoding& decoding, const Text& text) {
  if (!text) return nullptr;
  std::string decoded;
  if (!decoding.decode_whole(*text, decoded)) throw std::bad_alloc();
  return decoded;
}

Json address_value(TextDecoding& decoding, const std::optional<NodeAddress>& address) {
  if (!address) return nullptr;
  std::string domain;
  if (!decoding.decode_whole(std::string(address->domain), domain)) throw std::bad_alloc();
  return Json{{"zone", address->zone},
              {"net", address->net},
              {"node", address->node},
              {"point", address->point},
              {"domain", domain}};
}

// A number of the address text that pkt_format_address wrote, up to `stop`.
bool read_number(std::string_view& rest, char stop, std::uint16_t& number) {
  const std::size_t end = stop == '\0' ? rest.size() : rest.find(stop);
  if (end == std::string_view::npos || end == 0) return false;
  const auto [ptr, error] = std::from_chars(rest.data(), rest.data() + end, number);
  if (error != std::errc() || ptr != rest.data() + end) return false;
  rest.remove_prefix(stop == '\0' ? end : end + 1);
  return true;
}

// The address of a type 2 text that the reader wrote from its record
// ("[domain#]zone:net/node[.point]", pkt_format_address), read back.
std::optional<NodeAddress> record_address(std::string_view text) {
  NodeAddress address{};
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    if (hash >= sizeof address.domain) return std::nullopt;
    text.copy(address.domain, hash);
    text.remove_prefix(hash + 1);
  }
  const bool has_point = text.find('.') != std::string_view::npos;
  if (!read_number(text, ':', address.zone) || !read_number(text, '/', address.net) ||
      !read_number(text, has_point ? '.' : '\0', address.node) ||
      (has_point && !read_number(text, '\0', address.point)) || !text.empty())
    return std::nullopt;
  return address;
}

// The address of a type 3 text, by the rules of the type 3 reader.
std::optional<NodeAddress> parsed_address(const Text& text) {
  NodeAddress address{};
  if (!text || pkt_parse_address(text->c_str(), &address) != 0) return std::nullopt;
  return address;
}

// The address of a message's From or To text: in a type 2 packet the part
// behind the last "@", which the reader put there.
std::optional<NodeAddress> message_address(const Text& text, bool from_type2) {
  if (!from_type2) return parsed_address(text);
  if (!text) return std::nullopt;
  const std::size_t at = text->rfind('@');
  return record_address(at == std::string::npos ? *text : std::string_view(*text).substr(at + 1));
}

// The date as ISO 8601, or null where it reads as no date.
Json iso_date(const Text& date) {
  const PacketTime time = pkt_parse_date3(pkt_text(date));
  if (time == -1) return nullptr;
  const std::string_view digits = pkt_format_date3(time);
  std::string iso;
  iso.append(digits.substr(0, 4)).append("-").append(digits.substr(4, 2)).append("-");
  iso.append(digits.substr(6, 2)).append("T").append(digits.substr(8, 2)).append(":");
  iso.append(digits.substr(10, 2)).append(":").append(digits.substr(12, 2));
  return iso;
}

// The additional lines as [name, value] pairs, the value null where the
// line has none.
Json lines_value(TextDecoding& decoding, const ExtensionLine* line) {
  Json pairs = Json::array();
  for (; line != nullptr; line = line->next.get()) {
    std::string name;
    if (!decoding.decode_whole(line->name, name)) throw std::bad_alloc();
    pairs.push_back(Json::array({name, text_value(decoding, line->value)}));
  }
  return pairs;
}

Json charset_value(const TextDecoding& decoding) {
  const char* name = decoding.charset();
  return name != nullptr ? Json(name) : Json(nullptr);
}

// The length of a chunk's text without the NUL that ends the message.
std::size_t text_size(const char* text, std::int16_t length) noexcept {
  if (text == nullptr || length <= 0) return 0;
  const auto size = static_cast<std::size_t>(length);
  return text[size - 1] == '\0' ? size - 1 : size;
}

}  // namespace

void JsonLines::write_out() noexcept {
  std::fwrite(line_.data(), 1, line_.size(), stdout);
  line_.clear();
}

bool JsonLines::packet_header(const char* packet_name, const PacketHeader* header) noexcept {
  try {
    decoding_.choose(header->extensions.get());
    std::string name;
    if (!decoding_.decode_whole(packet_name, name)) return false;
    std::optional<NodeAddress> from = parsed_address(header->from);
    std::optional<NodeAddress> to = parsed_address(header->to);
    // A type 2 packet's header gives its addresses without a domain.
    if (!from && header->from) from = record_address(*header->from);
    if (!to && header->to) to = record_address(*header->to);
    Json object{{"record", "packet"},
                {"name", name},
                {"from", text_value(decoding_, header->from)},
                {"from_address", address_value(decoding_, from)},
                {"to", text_value(decoding_, header->to)},
                {"to_address", address_value(decoding_, to)},
                {"area", text_value(decoding_, header->area)},
                {"creator", text_value(decoding_, header->creator)},
                {"password", header->password.has_value()},
                {"lines", lines_value(decoding_, header->extensions.get())},
                {"charset", charset_value(decoding_)}};
    object["undecodable_bytes"] = decoding_.undecodable_bytes();
    line_ = dumped(object);
    line_ += '\n';
    write_out();
    return true;
  } catch (...) {
    return false;
  }
}

bool JsonLines::message_start(std::int32_t number, const PacketHeader* packet,
                              const MessageHeader* message, const char* text,
                              std::int16_t length) noexcept {
  try {
    decoding_.choose(message->extensions.get());
    Json attributes = Json::array();
    for (unsigned bit = 0; bit < 16; ++bit)
      if (attribute_bit_set(message->attribute, bit)) attributes.push_back(ATTRIBUTE_NAMES[bit]);
    const Text& area = packet->area ? packet->area : message->area;
    const Json object{
        {"record", "message"},
        {"number", number},
        {"from", text_value(decoding_, message->from)},
        {"from_address",
         address_value(decoding_, message_address(message->from, message->from_type2))},
        {"to", text_value(decoding_, message->to)},
        {"to_address", address_value(decoding_, message_address(message->to, message->from_type2))},
        {"date", text_value(decoding_, message->date)},
        {"date_iso", iso_date(message->date)},
        {"subject", text_value(decoding_, message->subject)},
        {"attribute", message->attribute},
        {"attributes", attributes},
        {"area", text_value(decoding_, area)},
        {"id", text_value(decoding_, message->id)},
        {"ref", text_value(decoding_, message->ref)},
        {"lines", lines_value(decoding_, message->extensions.get())},
        {"charset", charset_value(decoding_)}};
    line_ = dumped(object);
    // The object stays open for its text, which follows chunk by chunk.
    line_.back() = ',';
    line_ += "\"text\":\"";
    in_text_ = true;
    return put_text(text, length);
  } catch (...) {
    return false;
  }
}

bool JsonLines::message_text(const char* text, std::int16_t length) noexcept {
  return put_text(text, length);
}

bool JsonLines::put_text(const char* text, std::int16_t length) noexcept {
  if (!in_text_) return true;
  try {
    decoded_.clear();
    if (!decoding_.decode(text, text_size(text, length), decoded_)) return false;
    append_json_text(line_, decoded_.data(), decoded_.size());
    write_out();
    return true;
  } catch (...) {
    return false;
  }
}

bool JsonLines::message_end() noexcept {
  if (!in_text_) return true;
  try {
    decoded_.clear();
    const bool finished = decoding_.finish(decoded_);
    append_json_text(line_, decoded_.data(), decoded_.size());
    line_ += "\",\"undecodable_bytes\":";
    line_ += std::to_string(decoding_.undecodable_bytes());
    line_ += "}\n";
    write_out();
    in_text_ = false;
    return finished;
  } catch (...) {
    return false;
  }
}

void JsonLines::run_end(std::int32_t count, PacketStatus status) noexcept {
  try {
    const Json object{{"record", "end"}, {"messages", count}, {"status", status}};
    const std::string line = dumped(object) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  } catch (...) {
    pkt_report_error(stderr, PS_NO_MEMORY);
  }
}
