// lumeno --json, written by hand: a message's text is written chunk by
// chunk (its string opened, each chunk's escaped UTF-8 appended as it
// comes, then closed), so that the memory that a message takes stays
// bounded however long its text is; and the objects around it are written
// field by field into one reused line, since building them as values of a
// JSON library cost about 4 microseconds a message, 10 to 18 times the
// plain listing's time on the bench's packets. The tests parse every line
// back with a JSON library.
#include "json_lines.h"

#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "attribute_names.h"
#include "decimal_text.h"
#include "json_text.h"
#include "message_parties.h"
#include "node_address.h"
#include "packet_dates.h"

namespace {

// Room for the ISO 8601 form of a date and its NUL.
constexpr std::size_t ISO_DATE_ROOM = CALENDAR_TEXT_LENGTH + 1;

// Writes the ISO 8601 form of a calendar date ("1990-01-05T08:30:00") into
// `iso`.
const char* iso_date(const PacketCalendar& calendar, char (&iso)[ISO_DATE_ROOM]) noexcept {
  pkt_write_calendar(calendar, '-', 'T', iso);
  iso[CALENDAR_TEXT_LENGTH] = '\0';
  return iso;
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
    text(name, value ? std::optional<std::string_view>(*value) : std::nullopt);
  }
  void text(std::string_view name, std::optional<std::string_view> value) {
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
  line_open_ = line_.empty() ? line_open_ : line_.back() != '\n';
  line_.clear();
}

void JsonLines::packet_header(const char* packet_name, const PacketHeader& header) noexcept {
  try {
    decoding_.choose(header.extensions.get());
    if (decoding_.failed()) throw std::bad_alloc();
    line_.clear();
    unshown_ = 0;
    ObjectWriter object(line_, decoding_, decoded_, escapes_, unshown_);
    object.ascii("record", "packet");
    // The file's name, which no message's character set is meant for.
    object.bytes("name", packet_name);
    object.text("from", header.from);
    object.address("from_address", header.from_address);
    object.text("to", header.to);
    object.address("to_address", header.to_address);
    object.text("area", header.area);
    object.text("creator", header.creator);
    object.boolean("password", header.password.has_value());
    object.lines("lines", header.extensions.get());
    object.charset();
    object.number("undecodable_bytes", decoding_.undecodable_bytes() + unshown_);
    object.end();
    line_ += '\n';
    write_out();
  } catch (const std::bad_alloc&) {
    fail(PS_NO_MEMORY);
  }
}

void JsonLines::message_start(std::int32_t number, const PacketHeader& packet,
                              const MessageHeader& message, char* text,
                              std::int16_t length) noexcept {
  try {
    decoding_.choose(message.extensions.get());
    if (decoding_.failed()) throw std::bad_alloc();
    const MessageParties parties = pkt_message_parties(message);
    const MessageDate date = pkt_message_date(message);
    line_.clear();
    unshown_ = 0;
    ObjectWriter object(line_, decoding_, decoded_, escapes_, unshown_);
    object.ascii("record", "message");
    object.number("number", static_cast<std::uint64_t>(number));
    object.text("from", message.from);
    object.text("from_name", parties.from.name);
    object.address("from_address", parties.from.address);
    object.text("to", message.to);
    object.text("to_name", parties.to.name);
    object.address("to_address", parties.to.address);
    object.address("record_origin", parties.record_origin);
    object.address("record_destination", parties.record_destination);
    object.text("date", date.written);
    char iso[ISO_DATE_ROOM];
    object.ascii("date_iso", date.calendar ? iso_date(*date.calendar, iso) : nullptr);
    object.text("subject", message.subject);
    object.number("attribute", message.attribute);
    object.key("attributes");
    line_ += '[';
    bool first = true;
    for (unsigned bit = 0; bit < 16; ++bit) {
      if (!attribute_bit_set(message.attribute, bit)) continue;
      if (!first) line_ += ',';
      first = false;
      line_ += '"';
      line_ += ATTRIBUTE_NAMES[bit];
      line_ += '"';
    }
    line_ += ']';
    object.text("area", packet.area ? packet.area : message.area);
    object.text("id", message.id);
    object.text("ref", message.ref);
    object.lines("lines", message.extensions.get());
    object.charset();
    // The object stays open for its text, which follows chunk by chunk.
    object.key("text");
    line_ += '"';
    in_text_ = true;
    text_undecodable_before_ = decoding_.undecodable_bytes() + unshown_;
    // The text's bytes, for its base64 where some do not decode.
    raw_text_.clear();
    raw_text_kept_ = decoding_.may_leave_undecodable();
  } catch (const std::bad_alloc&) {
    fail(PS_NO_MEMORY);
    return;
  }
  if (!put_text(text, length)) fail(PS_NO_MEMORY);
}

void JsonLines::message_text(char* text, std::int16_t length) noexcept {
  if (!put_text(text, length)) fail(PS_NO_MEMORY);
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

void JsonLines::message_end() noexcept {
  if (!in_text_ || failure() != PS_OK) return;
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
    if (!finished) {
      fail(PS_NO_MEMORY);
      return;
    }
    write_out();
    in_text_ = false;
  } catch (const std::bad_alloc&) {
    fail(PS_NO_MEMORY);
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
    fail(PS_NO_MEMORY);
  }
}

void JsonLines::run_end(std::int32_t count, PacketStatus status) noexcept {
  if (line_open_) std::fputc('\n', stdout);
  print_json_end(count, status);
}

void print_json_end(std::int32_t count, PacketStatus status) noexcept {
  std::printf("{\"record\":\"end\",\"messages\":%ld,\"status\":%d}\n", static_cast<long>(count),
              static_cast<int>(status));
}
