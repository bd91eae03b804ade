// lumeno --json, written by hand: a message's text is written chunk by
// chunk (its string opened, each chunk's escaped UTF-8 appended as it
// comes, then closed), so that the memory that a message takes stays
// bounded however long its text is; and the objects around it are written
// field by field into one reused line, since building them as values of a
// JSON library cost about 4 microseconds a message, 10 to 18 times the
// plain listing's time on the bench's packets. The tests parse every line
// back with a JSON library.
#include "json_lines.h"

#include <charconv>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "attribute_names.h"
#include "decimal_text.h"
#include "json_text.h"
#include "node_address.h"
#include "packet_dates.h"

namespace {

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

// Room for the ISO 8601 form of a date and its NUL.
constexpr std::size_t ISO_DATE_ROOM = 20;

// Writes the ISO 8601 form of a date text ("1990-01-05T08:30:00") into
// `iso`; false where it reads as no date.
bool iso_date(const Text& date, char (&iso)[ISO_DATE_ROOM]) noexcept {
  const PacketTime time = pkt_parse_date3(pkt_text(date));
  if (time == -1) return false;
  const char* digits = pkt_format_date3(time);
  // YYYYMMDDHHMMSS into YYYY-MM-DDTHH:MM:SS.
  static constexpr char PATTERN[] = "0000-00-00T00:00:00";
  std::size_t next = 0;
  for (std::size_t i = 0; i + 1 < sizeof PATTERN; ++i)
    iso[i] = PATTERN[i] == '0' ? digits[next++] : PATTERN[i];
  iso[ISO_DATE_ROOM - 1] = '\0';
  return true;
}

// The length of a chunk's text without the NUL that ends the message.
std::size_t text_size(const char* text, std::int16_t length) noexcept {
  if (text == nullptr || length <= 0) return 0;
  const auto size = static_cast<std::size_t>(length);
  return text[size - 1] == '\0' ? size - 1 : size;
}

// Writes the members of one object into `out`, each text decoded by
// `decoding` and escaped as `escapes` asks; the bytes that the escapes show
// as \xNN are added to `unshown`. Throws std::bad_alloc when memory is
// exhausted.
class ObjectWriter {
 public:
  ObjectWriter(std::string& out, TextDecoding& decoding, std::string& scratch, JsonEscapes escapes,
               std::uint64_t& unshown)
      : out_(out), decoding_(decoding), scratch_(scratch), escapes_(escapes), unshown_(unshown) {}

  void key(std::string_view name) {
    out_ += first_ ? '{' : ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }
  // The key of the bytes of a text in base64: its own and "_base64".
  void base64_key(std::string_view name) {
    key(name);
    out_.insert(out_.size() - 2, "_base64");
  }
  // A text of the packet, decoded; null where it is absent. Where it holds
  // bytes that do not decode, its bytes follow as name_base64.
  void text(std::string_view name, const Text& value) {
    key(name);
    if (!value) {
      out_ += "null";
      return;
    }
    if (decoded_string(*value)) base64(name, *value);
  }
  // Bytes that no character set of a message is meant for (a file's
  // name): UTF-8 where they are valid UTF-8, \xNN elsewhere; where they
  // are not, they follow as name_base64 too.
  void bytes(std::string_view name, std::string_view value) {
    key(name);
    if (bytes_string(value)) base64(name, value);
  }
  // A string of the program's own, ASCII; null for nullptr.
  void ascii(std::string_view name, const char* value) {
    key(name);
    if (value == nullptr) {
      out_ += "null";
      return;
    }
    out_ += '"';
    append_json_text(out_, value, std::char_traits<char>::length(value));
    out_ += '"';
  }
  void number(std::string_view name, std::uint64_t value) {
    key(name);
    char digits[DECIMAL_DIGITS_MAX];
    out_.append(digits, pkt_write_decimal(value, digits));
  }
  void boolean(std::string_view name, bool value) {
    key(name);
    out_ += value ? "true" : "false";
  }
  // The numbers of an address, as an object; null where there is none.
  void address(std::string_view name, const std::optional<NodeAddress>& value) {
    key(name);
    if (!value) {
      out_ += "null";
      return;
    }
    ObjectWriter numbers(out_, decoding_, scratch_, escapes_, unshown_);
    numbers.number("zone", value->zone);
    numbers.number("net", value->net);
    numbers.number("node", value->node);
    numbers.number("point", value->point);
    numbers.key("domain");
    numbers.bytes_string(std::string_view(value->domain, strnlen(value->domain, DOMAIN_SIZE)));
    numbers.end();
  }
  // The additional lines as [name, value] pairs; where one holds bytes that
  // do not decode, the bytes of every pair follow as name_base64.
  void lines(std::string_view name, const ExtensionLine* line) {
    key(name);
    out_ += '[';
    bool undecodable = false;
    for (const ExtensionLine* at = line; at != nullptr; at = at->next.get()) {
      if (at != line) out_ += ',';
      out_ += '[';
      undecodable |= decoded_string(at->name);
      out_ += ',';
      if (at->value)
        undecodable |= decoded_string(*at->value);
      else
        out_ += "null";
      out_ += ']';
    }
    out_ += ']';
    if (!undecodable) return;
    base64_key(name);
    out_ += '[';
    for (const ExtensionLine* at = line; at != nullptr; at = at->next.get()) {
      if (at != line) out_ += ',';
      out_ += '[';
      base64_string(at->name);
      out_ += ',';
      if (at->value)
        base64_string(*at->value);
      else
        out_ += "null";
      out_ += ']';
    }
    out_ += ']';
  }
  // The character set: the CHRS or CODEPAGE word as it stands, and the
  // iconv name of the one that decodes the texts.
  void charset() {
    key("charset");
    if (const std::optional<CharsetIdentifier>& identifier = decoding_.identifier())
      bytes_string(identifier->word);
    else
      out_ += "null";
    ascii("iconv_charset", decoding_.charset());
  }
  void end() { out_ += first_ ? "{}" : "}"; }

  // True where the text held bytes that do not decode.
  bool decoded_string(std::string_view bytes) {
    const std::uint64_t before = decoding_.undecodable_bytes();
    out_ += '"';
    // ASCII that the decoding keeps as it is goes out without a copy.
    const std::size_t ascii =
        decoding_.keeps_ascii() ? append_json_ascii(out_, bytes.data(), bytes.size()) : 0;
    scratch_.clear();
    if (!decoding_.decode(bytes.data() + ascii, bytes.size() - ascii, scratch_) ||
        !decoding_.finish(scratch_))
      throw std::bad_alloc();
    const std::size_t unshown = append_json_text(out_, scratch_.data(), scratch_.size(), escapes_);
    unshown_ += unshown;
    out_ += '"';
    return unshown > 0 || decoding_.undecodable_bytes() != before;
  }
  // True where the bytes were no valid UTF-8.
  bool bytes_string(std::string_view bytes) {
    out_ += '"';
    const std::size_t unshown = append_json_text(out_, bytes.data(), bytes.size(), escapes_);
    unshown_ += unshown;
    out_ += '"';
    return unshown > 0;
  }

 private:
  void base64(std::string_view name, std::string_view bytes) {
    base64_key(name);
    base64_string(bytes);
  }
  void base64_string(std::string_view bytes) {
    out_ += '"';
    append_base64(out_, bytes.data(), bytes.size());
    out_ += '"';
  }

  std::string& out_;
  TextDecoding& decoding_;
  std::string& scratch_;
  JsonEscapes escapes_;
  std::uint64_t& unshown_;
  bool first_ = true;
};

}  // namespace

void JsonLines::write_out() noexcept {
  std::fwrite(line_.data(), 1, line_.size(), stdout);
  line_.clear();
}

bool JsonLines::packet_header(const char* packet_name, const PacketHeader* header) noexcept {
  try {
    decoding_.choose(header->extensions.get());
    std::optional<NodeAddress> from = parsed_address(header->from);
    std::optional<NodeAddress> to = parsed_address(header->to);
    // A type 2 packet's header gives its addresses without a domain.
    if (!from && header->from) from = record_address(*header->from);
    if (!to && header->to) to = record_address(*header->to);
    line_.clear();
    unshown_ = 0;
    ObjectWriter object(line_, decoding_, decoded_, escapes_, unshown_);
    object.ascii("record", "packet");
    // The file's name, which no message's character set is meant for.
    object.bytes("name", packet_name);
    object.text("from", header->from);
    object.address("from_address", from);
    object.text("to", header->to);
    object.address("to_address", to);
    object.text("area", header->area);
    object.text("creator", header->creator);
    object.boolean("password", header->password.has_value());
    object.lines("lines", header->extensions.get());
    object.charset();
    object.number("undecodable_bytes", decoding_.undecodable_bytes() + unshown_);
    object.end();
    line_ += '\n';
    write_out();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool JsonLines::message_start(std::int32_t number, const PacketHeader* packet,
                              const MessageHeader* message, const char* text,
                              std::int16_t length) noexcept {
  try {
    decoding_.choose(message->extensions.get());
    line_.clear();
    unshown_ = 0;
    ObjectWriter object(line_, decoding_, decoded_, escapes_, unshown_);
    object.ascii("record", "message");
    object.number("number", static_cast<std::uint64_t>(number));
    object.text("from", message->from);
    object.address("from_address", message_address(message->from, message->from_type2));
    object.text("to", message->to);
    object.address("to_address", message_address(message->to, message->from_type2));
    object.text("date", message->date);
    char iso[ISO_DATE_ROOM];
    object.ascii("date_iso", iso_date(message->date, iso) ? iso : nullptr);
    object.text("subject", message->subject);
    object.number("attribute", message->attribute);
    object.key("attributes");
    line_ += '[';
    bool first = true;
    for (unsigned bit = 0; bit < 16; ++bit) {
      if (!attribute_bit_set(message->attribute, bit)) continue;
      if (!first) line_ += ',';
      first = false;
      line_ += '"';
      line_ += ATTRIBUTE_NAMES[bit];
      line_ += '"';
    }
    line_ += ']';
    object.text("area", packet->area ? packet->area : message->area);
    object.text("id", message->id);
    object.text("ref", message->ref);
    object.lines("lines", message->extensions.get());
    object.charset();
    // The object stays open for its text, which follows chunk by chunk.
    object.key("text");
    line_ += '"';
    in_text_ = true;
    text_undecodable_before_ = decoding_.undecodable_bytes() + unshown_;
    // The text's bytes, for its base64 where some do not decode.
    raw_text_.clear();
    raw_text_kept_ = decoding_.may_leave_undecodable();
    return put_text(text, length);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool JsonLines::message_text(const char* text, std::int16_t length) noexcept {
  return put_text(text, length);
}

bool JsonLines::put_text(const char* text, std::int16_t length) noexcept {
  if (!in_text_) return true;
  try {
    const std::size_t size = text_size(text, length);
    keep_raw_text(text, size);
    // The ASCII that starts the text, mostly all of it, is escaped from the
    // chunk, without a copy, where the decoding would keep it as it is.
    const std::size_t ascii = decoding_.keeps_ascii() ? append_json_ascii(line_, text, size) : 0;
    if (ascii < size) {
      decoded_.clear();
      if (!decoding_.decode(text + ascii, size - ascii, decoded_)) return false;
      unshown_ += append_json_text(line_, decoded_.data(), decoded_.size(), escapes_);
    }
    write_out();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool JsonLines::message_end() noexcept {
  if (!in_text_) return true;
  try {
    decoded_.clear();
    const bool finished = decoding_.finish(decoded_);
    unshown_ += append_json_text(line_, decoded_.data(), decoded_.size(), escapes_);
    line_ += '"';
    const std::uint64_t undecodable = decoding_.undecodable_bytes() + unshown_;
    if (undecodable != text_undecodable_before_) {
      line_ += ",\"text_base64\":";
      if (raw_text_kept_) {
        line_ += '"';
        append_base64(line_, raw_text_.data(), raw_text_.size());
        line_ += '"';
      } else {
        line_ += "null";
      }
    }
    line_ += ",\"undecodable_bytes\":";
    char digits[DECIMAL_DIGITS_MAX];
    line_.append(digits, pkt_write_decimal(undecodable, digits));
    line_ += "}\n";
    write_out();
    in_text_ = false;
    return finished;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void JsonLines::keep_raw_text(const char* text, std::size_t size) noexcept {
  if (!raw_text_kept_) return;
  if (raw_text_.size() + size > TEXT_BASE64_MAX) {
    raw_text_kept_ = false;
    return;
  }
  try {
    raw_text_.append(text, size);
  } catch (const std::bad_alloc&) {
    raw_text_kept_ = false;
  }
}

void JsonLines::run_end(std::int32_t count, PacketStatus status) noexcept {
  std::printf("{\"record\":\"end\",\"messages\":%ld,\"status\":%d}\n", static_cast<long>(count),
              static_cast<int>(status));
}
