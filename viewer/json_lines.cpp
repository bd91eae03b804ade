// lumeno --json, written by hand: a message's text is written chunk by
// chunk (its string opened, each chunk's escaped UTF-8 appended as it
// comes, then closed), so that the memory that a message takes stays
// bounded however long its text is; and the objects around it are written
// field by field into one reused line, since building them as values of a
// JSON library costs many times the plain listing's time (the figures are
// in bench/README.md). The tests parse every line back with a JSON
// library.
#include "json_lines.h"

#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "ascii_rules.h"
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

// A key of an object as it is written behind a member: ,"name":; and the
// key of the base64 of its bytes, ,"name_base64":. Made once, when the
// program is built, and each copied as the whole of its array, which costs
// less than a copy of its length.
struct Key {
  char text[32] = {};
  std::size_t size = 0;
  char base64[40] = {};
  std::size_t base64_size = 0;
};

consteval Key key_of(std::string_view name) {
  Key key;
  const auto put = [](char* to, std::size_t& size, std::string_view piece) {
    for (const char c : piece) to[size++] = c;
  };
  put(key.text, key.size, ",\"");
  put(key.text, key.size, name);
  put(key.text, key.size, "\":");
  put(key.base64, key.base64_size, ",\"");
  put(key.base64, key.base64_size, name);
  put(key.base64, key.base64_size, "_base64\":");
  return key;
}

constexpr Key RECORD = key_of("record");
constexpr Key NAME = key_of("name");
constexpr Key FROM = key_of("from");
constexpr Key FROM_NAME = key_of("from_name");
constexpr Key FROM_ADDRESS = key_of("from_address");
constexpr Key TO = key_of("to");
constexpr Key TO_NAME = key_of("to_name");
constexpr Key TO_ADDRESS = key_of("to_address");
constexpr Key RECORD_ORIGIN = key_of("record_origin");
constexpr Key RECORD_DESTINATION = key_of("record_destination");
constexpr Key AREA = key_of("area");
constexpr Key CREATOR = key_of("creator");
constexpr Key PASSWORD = key_of("password");
constexpr Key LINES = key_of("lines");
constexpr Key CHARSET = key_of("charset");
constexpr Key ICONV_CHARSET = key_of("iconv_charset");
constexpr Key UNDECODABLE_BYTES = key_of("undecodable_bytes");
constexpr Key NUMBER = key_of("number");
constexpr Key DATE = key_of("date");
constexpr Key DATE_ISO = key_of("date_iso");
constexpr Key SUBJECT = key_of("subject");
constexpr Key ATTRIBUTE = key_of("attribute");
constexpr Key ATTRIBUTES = key_of("attributes");
constexpr Key ID = key_of("id");
constexpr Key REF = key_of("ref");
constexpr Key TEXT = key_of("text");
constexpr Key ZONE = key_of("zone");
constexpr Key NET = key_of("net");
constexpr Key NODE = key_of("node");
constexpr Key POINT = key_of("point");
constexpr Key DOMAIN = key_of("domain");

// Writes the members of one object into `out`, each text decoded by
// `decoding` and escaped as `escapes` asks; the bytes that the escapes show
// as \xNN are added to `unshown`. Throws std::bad_alloc when memory is
// exhausted.
class ObjectWriter {
 public:
  ObjectWriter(JsonLine& out, TextDecoding& decoding, std::string& scratch, JsonEscapes escapes,
               std::uint64_t& unshown)
      : out_(out), decoding_(decoding), scratch_(scratch), escapes_(escapes), unshown_(unshown) {}

  [[gnu::always_inline]] void key(const Key& name) {
    char* const at = out_.room(sizeof name.text);
    std::memcpy(at, name.text, sizeof name.text);
    // The first member opens the object in place of the comma.
    if (first_) *at = '{';
    first_ = false;
    out_.commit(at + name.size);
  }
  // The key of the bytes of a text in base64.
  void base64_key(const Key& name) {
    char* const at = out_.room(sizeof name.base64);
    std::memcpy(at, name.base64, sizeof name.base64);
    out_.commit(at + name.base64_size);
  }
  // A text of the packet, decoded; null where it is absent. Where it holds
  // bytes that do not decode, its bytes follow as name_base64.
  void text(const Key& name, const Text& value) {
    text(name, value ? std::optional<std::string_view>(*value) : std::nullopt);
  }
  void text(const Key& name, std::optional<std::string_view> value) {
    key(name);
    if (!value) {
      out_.append("null");
      return;
    }
    if (decoded_string(*value)) base64(name, *value);
  }
  // Bytes that no character set of a message is meant for (a file's
  // name): UTF-8 where they are valid UTF-8, \xNN elsewhere; where they
  // are not, they follow as name_base64 too.
  void bytes(const Key& name, std::string_view value) {
    key(name);
    if (bytes_string(value)) base64(name, value);
  }
  // A string of the program's own, ASCII that needs no escape; null for
  // nullptr.
  void ascii(const Key& name, const char* value) {
    key(name);
    if (value == nullptr) {
      out_.append("null");
      return;
    }
    out_ += '"';
    out_.append(value, std::char_traits<char>::length(value));
    out_ += '"';
  }
  void number(const Key& name, std::uint64_t value) {
    key(name);
    char* const at = out_.room(DECIMAL_DIGITS_MAX);
    out_.commit(at + pkt_write_decimal(value, at));
  }
  void boolean(const Key& name, bool value) {
    key(name);
    if (value)
      out_.append("true");
    else
      out_.append("false");
  }
  // The numbers of an address, as an object; null where there is none.
  void address(const Key& name, const std::optional<NodeAddress>& value) {
    key(name);
    if (!value) {
      out_.append("null");
      return;
    }
    ObjectWriter numbers(out_, decoding_, scratch_, escapes_, unshown_);
    numbers.number(ZONE, value->zone);
    numbers.number(NET, value->net);
    numbers.number(NODE, value->node);
    numbers.number(POINT, value->point);
    numbers.key(DOMAIN);
    numbers.bytes_string(std::string_view(value->domain, strnlen(value->domain, DOMAIN_SIZE)));
    numbers.end();
  }
  // The additional lines as [name, value] pairs; where one holds bytes that
  // do not decode, the bytes of every pair follow as name_base64.
  void lines(const Key& name, const ExtensionLine* line) {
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
        out_.append("null");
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
        out_.append("null");
      out_ += ']';
    }
    out_ += ']';
  }
  // The character set: the CHRS or CODEPAGE word as it stands, and the
  // iconv name of the one that decodes the texts.
  void charset() {
    key(CHARSET);
    if (const std::optional<CharsetIdentifier>& identifier = decoding_.identifier())
      bytes_string(identifier->word);
    else
      out_.append("null");
    key(ICONV_CHARSET);
    if (const char* name = decoding_.charset()) {
      out_ += '"';
      append_json_text(out_, name, std::char_traits<char>::length(name));
      out_ += '"';
    } else {
      out_.append("null");
    }
  }
  void end() {
    if (first_)
      out_.append("{}");
    else
      out_ += '}';
  }

  // True where the text held bytes that do not decode.
  bool decoded_string(std::string_view bytes) {
    const std::uint64_t before = decoding_.undecodable_bytes();
    out_ += '"';
    if (const ByteForms* forms = decoding_.json_forms()) {
      char* const at = out_.room(forms->room_for(bytes.size()));
      out_.commit(decoding_.write_json(bytes.data(), bytes.size(), at));
      out_ += '"';
      return decoding_.undecodable_bytes() != before;
    }
    // ASCII that the decoding keeps as it is, and no escape changes, goes
    // out as it stands: most header texts are all such bytes.
    std::size_t ascii = 0;
    if (decoding_.keeps_ascii()) {
      ascii = pkt_json_stop(bytes.data(), bytes.size());
      out_.append(bytes.data(), ascii);
      if (ascii == bytes.size()) {
        out_ += '"';
        return false;
      }
      ascii += append_json_ascii(out_, bytes.data() + ascii, bytes.size() - ascii);
    }
    std::size_t unshown = 0;
    if (ascii < bytes.size() || !decoding_.keeps_ascii()) {
      scratch_.clear();
      if (!decoding_.decode(bytes.data() + ascii, bytes.size() - ascii, scratch_) ||
          !decoding_.finish(scratch_))
        throw std::bad_alloc();
      unshown = append_json_text(out_, scratch_.data(), scratch_.size(), escapes_);
      unshown_ += unshown;
    }
    out_ += '"';
    return unshown > 0 || decoding_.undecodable_bytes() != before;
  }
  // True where the bytes were no valid UTF-8.
  bool bytes_string(std::string_view bytes) {
    out_ += '"';
    // Mostly ASCII that no escape changes, as a domain is.
    if (pkt_json_stop(bytes.data(), bytes.size()) == bytes.size()) {
      out_.append(bytes.data(), bytes.size());
      out_ += '"';
      return false;
    }
    const std::size_t unshown = append_json_text(out_, bytes.data(), bytes.size(), escapes_);
    unshown_ += unshown;
    out_ += '"';
    return unshown > 0;
  }

 private:
  void base64(const Key& name, std::string_view bytes) {
    base64_key(name);
    base64_string(bytes);
  }
  void base64_string(std::string_view bytes) {
    out_ += '"';
    append_base64(out_, bytes.data(), bytes.size());
    out_ += '"';
  }

  JsonLine& out_;
  TextDecoding& decoding_;
  std::string& scratch_;
  JsonEscapes escapes_;
  std::uint64_t& unshown_;
  bool first_ = true;
};

}  // namespace

void JsonLines::commit() noexcept {
  committed_ = line_.size();
  if (committed_ >= WRITE_SIZE) write_out();
}

void JsonLines::write_out() noexcept {
  if (committed_ == 0) return;
  std::fwrite(line_.data(), 1, committed_, stdout);
  line_open_ = line_.data()[committed_ - 1] != '\n';
  line_.drop_front(committed_);
  committed_ = 0;
}

void JsonLines::packet_header(const char* packet_name, const PacketHeader& header) noexcept {
  try {
    decoding_.choose(header.extensions.get());
    if (decoding_.failed()) throw std::bad_alloc();
    line_.truncate(committed_);
    unshown_ = 0;
    ObjectWriter object(line_, decoding_, decoded_, escapes_, unshown_);
    object.ascii(RECORD, "packet");
    // The file's name, which no message's character set is meant for.
    object.bytes(NAME, packet_name);
    object.text(FROM, header.from);
    object.address(FROM_ADDRESS, header.from_address);
    object.text(TO, header.to);
    object.address(TO_ADDRESS, header.to_address);
    object.text(AREA, header.area);
    object.text(CREATOR, header.creator);
    object.boolean(PASSWORD, header.password.has_value());
    object.lines(LINES, header.extensions.get());
    object.charset();
    object.number(UNDECODABLE_BYTES, decoding_.undecodable_bytes() + unshown_);
    object.end();
    line_ += '\n';
    commit();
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
    line_.truncate(committed_);
    unshown_ = 0;
    ObjectWriter object(line_, decoding_, decoded_, escapes_, unshown_);
    object.ascii(RECORD, "message");
    object.number(NUMBER, static_cast<std::uint64_t>(number));
    object.text(FROM, message.from);
    object.text(FROM_NAME, parties.from.name);
    object.address(FROM_ADDRESS, parties.from.address);
    object.text(TO, message.to);
    object.text(TO_NAME, parties.to.name);
    object.address(TO_ADDRESS, parties.to.address);
    object.address(RECORD_ORIGIN, parties.record_origin);
    object.address(RECORD_DESTINATION, parties.record_destination);
    object.text(DATE, date.written);
    char iso[ISO_DATE_ROOM];
    object.ascii(DATE_ISO, date.calendar ? iso_date(*date.calendar, iso) : nullptr);
    object.text(SUBJECT, message.subject);
    object.number(ATTRIBUTE, message.attribute);
    object.key(ATTRIBUTES);
    line_ += '[';
    bool first = true;
    for (unsigned bit = 0; bit < 16; ++bit) {
      if (!attribute_bit_set(message.attribute, bit)) continue;
      if (!first) line_ += ',';
      first = false;
      line_ += '"';
      line_.append(ATTRIBUTE_NAMES[bit], std::char_traits<char>::length(ATTRIBUTE_NAMES[bit]));
      line_ += '"';
    }
    line_ += ']';
    object.text(AREA, packet.area ? packet.area : message.area);
    object.text(ID, message.id);
    object.text(REF, message.ref);
    object.lines(LINES, message.extensions.get());
    object.charset();
    // The object stays open for its text, which follows chunk by chunk.
    object.key(TEXT);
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
    const std::size_t size = pkt_chunk_text(text, length).size();
    keep_raw_text(text, size);
    // A text of a character set of single bytes goes through the JSON forms
    // of its bytes.
    if (const ByteForms* forms = decoding_.json_forms()) {
      char* const at = line_.room(forms->room_for(size));
      line_.commit(decoding_.write_json(text, size, at));
    } else {
      // The ASCII that starts the text, mostly all of it, is escaped from
      // the chunk, without a copy, where the decoding would keep it as it is.
      const std::size_t ascii = decoding_.keeps_ascii() ? append_json_ascii(line_, text, size) : 0;
      if (ascii < size) {
        decoded_.clear();
        if (!decoding_.decode(text + ascii, size - ascii, decoded_)) return false;
        unshown_ += append_json_text(line_, decoded_.data(), decoded_.size(), escapes_);
      }
    }
    commit();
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
      line_.append(",\"text_base64\":");
      if (raw_text_kept_) {
        line_ += '"';
        append_base64(line_, raw_text_.data(), raw_text_.size());
        line_ += '"';
      } else {
        line_.append("null");
      }
    }
    line_.append(",\"undecodable_bytes\":");
    char* const digits = line_.room(DECIMAL_DIGITS_MAX);
    line_.commit(digits + pkt_write_decimal(undecodable, digits));
    line_.append("}\n");
    if (!finished) {
      fail(PS_NO_MEMORY);
      return;
    }
    commit();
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
  write_out();
  if (line_open_) std::fputc('\n', stdout);
  print_json_end(count, status);
}

void print_json_end(std::int32_t count, PacketStatus status) noexcept {
  std::printf("{\"record\":\"end\",\"messages\":%ld,\"status\":%d}\n", static_cast<long>(count),
              static_cast<int>(status));
}
