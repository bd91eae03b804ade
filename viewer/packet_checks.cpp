// The checks of a type 2 packet's header, records and end.
#include "packet_checks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "ascii_rules.h"
#include "decimal_text.h"

namespace {

namespace Common = type2_layout::Common;
namespace Fsc0045 = type2_layout::Fsc0045;
namespace Fsc0048 = type2_layout::Fsc0048;
namespace PackedMessage = type2_layout::PackedMessage;

constexpr std::uint32_t PACKET_HEADER = 0;  // the message number of the packet header

using type2_layout::word_at;

std::string hex_word(std::uint16_t value) {
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4)
    text += pkt_hex_digit(static_cast<unsigned>(value) >> shift);
  return text;
}

// FTS-0001's names of the months, January first.
constexpr std::string_view MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_leap(unsigned year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of `month` (1 to 12) in `year`.
unsigned days_in_month(unsigned year, unsigned month) noexcept {
  static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

// --- the packet header ----------------------------------------------------

// FSC-0048 takes the capability word only where its validation copy at 40
// (its high byte first) matches it; else it treats the packet as "normal
// Stone-Age": a word that claims type 2+ (bit 0) with another copy loses
// the header's zones and points. Not for a type 2.2 header, whose domains
// stand there.
void check_capability_copy(const unsigned char* header, Type2Layout layout, CheckFindings& out) {
  if (layout == Type2Layout::fsc0045) return;
  const std::uint16_t word = word_at(header, Fsc0048::capability);
  if ((word & Fsc0048::CAPABILITY_2PLUS) == 0) return;
  const unsigned char high = header[Fsc0048::capability_copy];
  const unsigned char low = header[Fsc0048::capability_copy + 1];
  if (high == (word >> 8) && low == (word & 0xFFu)) return;
  const std::string detail = "the capability word at byte 44 is " + hex_word(word) +
                             ", which claims type 2+, but its copy at byte 40, high byte first, "
                             "reads " +
                             hex_word(static_cast<std::uint16_t>(high << 8 | low));
  add_finding(out, Fsc0048::capability_copy, PACKET_HEADER, "CWvalidationCopy",
              check_rule("capability-copy"), detail);
}

// FSC-0048's header gives each zone twice: at 34 and 36, where FTS-0001
// has them, and at 46 and 48, where FSC-0039 has them. A reader takes one
// or the other.
void check_zones_twice(const unsigned char* header, CheckFindings& out) {
  struct Zones {
    std::size_t first, second;
    std::string_view field;
  };
  for (const Zones& zones : {Zones{Common::orig_zone, Fsc0048::orig_zone, "origZone"},
                             Zones{Common::dest_zone, Fsc0048::dest_zone, "destZone"}}) {
    const std::uint16_t first = word_at(header, zones.first);
    const std::uint16_t second = word_at(header, zones.second);
    if (first == 0 || second == 0 || first == second) continue;
    add_finding(out, zones.second, PACKET_HEADER, zones.field, check_rule("zone-twice"),
                std::string(zones.field) + " is " + finding_number(first) + " at byte " +
                    finding_number(zones.first) + " and " + finding_number(second) + " at byte " +
                    finding_number(zones.second));
  }
}

// FSC-0048, "Are we sending from a point? (origPoint != 0) ... set AuxNet =
// OrigNet, set OrigNet = -1": a point's packet names the net in AuxNet, so
// that a reader of FTS-0001 alone takes it for no node's; and a reader of
// FSC-0048 takes AuxNet for the net of every packet from a point.
void check_aux_net(const unsigned char* header, CheckFindings& out) {
  const std::uint16_t orig_net = word_at(header, Common::orig_net);
  const std::uint16_t aux_net = word_at(header, Fsc0048::aux_net);
  const std::uint16_t orig_point = word_at(header, Fsc0048::orig_point);
  std::string detail;
  if (orig_point != 0 && (orig_net != Fsc0048::POINT_NET || aux_net == 0))
    detail = "the origin is point " + finding_number(orig_point) + " with origNet " +
             finding_number(orig_net) + " and AuxNet " + finding_number(aux_net);
  else if (orig_point == 0 && orig_net == Fsc0048::POINT_NET)
    detail = "origNet is 65535 and AuxNet " + finding_number(aux_net) + ", but origPoint is 0";
  if (!detail.empty())
    add_finding(out, Common::orig_net, PACKET_HEADER, "origNet", check_rule("aux-net"), detail);
}

// FTS-0001's packet header: "month 0-11 for Jan-Dec, day 1-31, hour 0-23,
// minute 0-59, second 0-59" of the packet's creation; FSC-0048 keeps them.
// The year is any (FTS-0001: "e.g. 1986"); a day that its month lacks is
// out of its range too.
void check_header_date(const unsigned char* header, CheckFindings& out) {
  namespace F = Fsc0048;
  const unsigned year = word_at(header, F::year);
  const unsigned month = word_at(header, F::month);
  const unsigned last_day = month <= 11 ? days_in_month(year, month + 1) : 31;
  struct Field {
    std::size_t offset;
    std::string_view name;
    unsigned low, high;
  };
  for (const Field& field : {Field{F::month, "month", 0, 11}, Field{F::day, "day", 1, last_day},
                             Field{F::hour, "hour", 0, 23}, Field{F::minute, "minute", 0, 59},
                             Field{F::second, "second", 0, 59}}) {
    const unsigned value = word_at(header, field.offset);
    if (value >= field.low && value <= field.high) continue;
    std::string detail = std::string(field.name) + " is " + finding_number(value);
    if (field.offset == F::day && month <= 11)
      detail += ", which " + std::string(MONTH_NAMES[month]) + " " + finding_number(year) +
                " does not have";
    add_finding(out, field.offset, PACKET_HEADER, field.name, check_rule("header-date"), detail);
  }
}

// FTS-0001: the password takes "eight bytes, null padded"; FSC-0048 keeps
// it so.
void check_password_padding(const unsigned char* header, CheckFindings& out) {
  const auto* password = header + Common::password;
  const auto* end = password + Common::PASSWORD_WIDTH;
  const auto* nul = std::find(password, end, 0);
  const auto* stray = std::find_if(nul, end, [](unsigned char byte) { return byte != 0; });
  if (stray == end) return;
  std::string detail = "the password field ";
  append_quoted_bytes(
      detail, std::string_view(reinterpret_cast<const char*>(password), Common::PASSWORD_WIDTH));
  detail += " holds bytes behind the NUL at byte " +
            finding_number(static_cast<std::uint64_t>(nul - header));
  add_finding(out, static_cast<std::uint64_t>(stray - header), PACKET_HEADER, "password",
              check_rule("password-padding"), detail);
}

// FSC-0045: bytes 8 to 15 of a type 2.2 header are "Reserved, must be zero".
void check_reserved_bytes(const unsigned char* header, CheckFindings& out) {
  constexpr std::size_t RESERVED = 8, RESERVED_END = Fsc0045::sub_version;
  const auto* begin = header + RESERVED;
  const auto* end = header + RESERVED_END;
  const auto* stray = std::find_if(begin, end, [](unsigned char byte) { return byte != 0; });
  if (stray == end) return;
  std::string detail = "the reserved bytes read ";
  append_quoted_bytes(
      detail, std::string_view(reinterpret_cast<const char*>(begin), RESERVED_END - RESERVED));
  add_finding(out, static_cast<std::uint64_t>(stray - header), PACKET_HEADER, "reserved",
              check_rule("reserved-bytes"), detail);
}

// --- the packed message -----------------------------------------------------

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

unsigned two_digits(const char* at) noexcept {
  return static_cast<unsigned>((at[0] - '0') * 10 + (at[1] - '0'));
}

// Three letters as one number, so that a name is compared at once.
constexpr std::uint32_t letters_of(const char* at) noexcept {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(at[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(at[1])) << 8 |
         static_cast<unsigned char>(at[2]);
}

// The month (1 to 12) of FTS-0001's three letters at `at`, which are
// written as the standard lists them ("Jan"); 0 for any other.
unsigned month_of(const char* at) noexcept {
  const std::uint32_t letters = letters_of(at);
  for (unsigned m = 0; m < 12; ++m)
    if (letters == letters_of(MONTH_NAMES[m].data())) return m + 1;
  return 0;
}

bool is_weekday(const char* at) noexcept {
  static constexpr std::string_view DAYS[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  const std::uint32_t letters = letters_of(at);
  return std::any_of(std::begin(DAYS), std::end(DAYS),
                     [letters](std::string_view day) { return letters == letters_of(day.data()); });
}

// What a DateTime of 19 characters reads as: the day, month and two-digit
// year where it is in one of FTS-0001's two forms, else the index of its
// first character that neither form allows.
struct DateReading {
  bool in_form = false;
  std::size_t stray = 0;
  unsigned day = 0, month = 0, year = 0;
};

// A pattern of a form: 'D' a digit, 'd' a digit or, first in a blank-filled
// day, a blank; 'M' a letter of the month, 'W' of the weekday; others stand
// for themselves. The ranges of the numbers are checked apart.
DateReading read_date(std::string_view date) noexcept {
  // Fido's "01 Jan 86  02:34:56", its day 0-filled; SEAdog's "Mon  1 Jan
  // 86 02:34", its day blank-filled.
  static constexpr std::string_view FIDO = "DD MMM DD  DD:DD:DD";
  static constexpr std::string_view SEADOG = "WWW dD MMM DD DD:DD";
  const bool seadog = !is_digit(date[0]);
  const std::string_view pattern = seadog ? SEADOG : FIDO;
  DateReading reading;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = date[i];
    const char p = pattern[i];
    const bool fits = p == 'D'               ? is_digit(c)
                      : p == 'd'             ? is_digit(c) || c == ' '
                      : p == 'M' || p == 'W' ? (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                                             : c == p;
    if (!fits) {
      reading.stray = i;
      return reading;
    }
  }
  // Where the numbers and names stand in each form.
  const std::size_t day = seadog ? 4 : 0, month = seadog ? 7 : 3, year = seadog ? 11 : 7,
                    hour = seadog ? 14 : 11, minute = seadog ? 17 : 14;
  const char tens = date[day] == ' ' ? '0' : date[day];
  reading.day = static_cast<unsigned>((tens - '0') * 10 + (date[day + 1] - '0'));
  reading.month = month_of(date.data() + month);
  reading.year = two_digits(date.data() + year);
  // A blank-filled day is 1 to 9 behind its blank, a 0-filled one 01 to 31.
  const bool day_in_range = date[day] == ' '
                                ? date[day + 1] != '0'
                                : reading.day >= (seadog ? 10U : 1U) && reading.day <= 31;
  if (seadog && !is_weekday(date.data())) {
    reading.stray = 0;
  } else if (!day_in_range) {
    reading.stray = day;
  } else if (reading.month == 0) {
    reading.stray = month;
  } else if (two_digits(date.data() + hour) > 23) {
    reading.stray = hour;
  } else if (two_digits(date.data() + minute) > 59) {
    reading.stray = minute;
  } else if (!seadog && two_digits(date.data() + 17) > 59) {
    reading.stray = 17;
  } else {
    reading.in_form = true;
  }
  return reading;
}

// FTS-0001's DateTime: "a character string 20 characters long", 19 and
// the Null, in Fido's form or (FTS-0001's deviation 4) SEAdog's; the day
// one that the month has (a two-digit year divisible by 4 is a leap year:
// 00 may be 2000).
void check_date_time(std::uint64_t offset, std::uint32_t message, const unsigned char* fixed,
                     CheckFindings& out) {
  const auto* field = reinterpret_cast<const char*>(fixed + PackedMessage::date_time);
  const std::uint64_t at = offset + PackedMessage::date_time;
  const std::size_t length = strnlen(field, PackedMessage::DATE_WIDTH);
  const std::string_view date(field, length);
  if (length != PackedMessage::DATE_WIDTH - 1) {
    std::string detail;
    if (length == PackedMessage::DATE_WIDTH) {
      detail = "the 20 bytes ";
      append_quoted_bytes(detail, date);
      detail += " hold no NUL";
    } else {
      append_quoted_bytes(detail, date);
      detail += " has " + finding_number(length) + " characters before its NUL";
    }
    add_finding(out, at, message, "DateTime", check_rule("date-length"), detail);
    return;
  }
  const DateReading reading = read_date(date);
  const unsigned year = reading.year % 4 == 0 ? 2000 : 2001;
  if (reading.in_form && reading.day <= days_in_month(year, reading.month)) return;
  std::string detail;
  append_quoted_bytes(detail, date);
  if (!reading.in_form) {
    detail += " reads as neither form from its character " + finding_number(reading.stray + 1);
    add_finding(out, at + reading.stray, message, "DateTime", check_rule("date-form"), detail);
    return;
  }
  detail += " names day " + finding_number(reading.day) + " of a month of " +
            finding_number(days_in_month(year, reading.month)) + " days";
  add_finding(out, at, message, "DateTime", check_rule("date-calendar"), detail);
}

}  // namespace

Type2HeaderForm type2_header_form(
    std::span<const unsigned char, TYPE2_HEADER_SIZE> header) noexcept {
  const Type2Layout layout = pkt_type2_layout(header.data());
  switch (layout) {
    case Type2Layout::fsc0045:
      return {layout, "the word at byte 16 is 2, the sub-version of FSC-0045"};
    case Type2Layout::fsc0048:
      return {layout,
              "the capability word at byte 44 claims type 2+ (bit 0) and its byte-swapped copy "
              "at byte 40 agrees (FSC-0048)"};
    case Type2Layout::fts0001:
      break;
  }
  if ((word_at(header.data(), Fsc0048::capability) & Fsc0048::CAPABILITY_2PLUS) != 0)
    return {layout,
            "the word at byte 16 is not 2 (type 2.2), and the capability word at byte 44 claims "
            "type 2+ but its copy at byte 40 disagrees"};
  return {layout,
          "the word at byte 16 is not 2 (type 2.2), and the capability word at byte 44 claims "
          "no type 2+ (bit 0)"};
}

void check_type2_header(std::span<const unsigned char, TYPE2_HEADER_SIZE> header,
                        CheckFindings& out) {
  const unsigned char* bytes = header.data();
  // FTS-0001: "PacketType = 02H 00H"; of any other, nothing more is known.
  if (const std::uint16_t type = word_at(bytes, Common::packet_type); type != 2) {
    add_finding(out, Common::packet_type, PACKET_HEADER, "PacketType", check_rule("packet-type"),
                "the packet type word is " + finding_number(type));
    return;
  }
  const Type2Layout layout = pkt_type2_layout(bytes);
  check_capability_copy(bytes, layout, out);
  if (layout == Type2Layout::fsc0048) {
    check_zones_twice(bytes, out);
    check_aux_net(bytes, out);
  }
  // The type 2.2 header keeps its points and reserved bytes where the
  // others have the date.
  if (layout == Type2Layout::fsc0045)
    check_reserved_bytes(bytes, out);
  else
    check_header_date(bytes, out);
  check_password_padding(bytes, out);
}

std::optional<std::uint64_t> check_packed_message(std::uint64_t offset, std::uint32_t message,
                                                  std::string_view record, CheckFindings& out) {
  const auto* fixed = reinterpret_cast<const unsigned char*>(record.data());
  // FTS-0001: "PakdMessage = 02H 00H (* message type, old type-1 obsolete *)";
  // the record of any other type is not known.
  if (const std::uint16_t type = word_at(fixed, PackedMessage::msg_type); type != 2) {
    add_finding(out, offset, message, "message type", check_rule("message-type"),
                "the type word is " + finding_number(type));
    return std::nullopt;
  }
  if (record.size() < PACKED_FIXED_SIZE) {
    add_finding(out, offset, message, "packed message", check_rule("record-end"),
                "the file ends at byte " + finding_number(offset + record.size()) +
                    ", inside the record's fixed bytes");
    return std::nullopt;
  }
  check_date_time(offset, message, fixed, out);
  // FTS-0001: "toUserName{36}, fromUserName{36}, subject{72} (* Null
  // terminated *)", where {max} is "a Null terminated string of up to max
  // chars (incl Null)".
  struct Text {
    std::string_view field;
    std::size_t width;
    std::string_view rule;
  };
  const std::string_view texts = record.substr(PACKED_FIXED_SIZE);
  std::size_t at = 0;
  for (const Text& text : {Text{"toUserName", PackedMessage::TO_USER_WIDTH, "name-length"},
                           Text{"fromUserName", PackedMessage::FROM_USER_WIDTH, "name-length"},
                           Text{"subject", PackedMessage::SUBJECT_WIDTH, "subject-length"}}) {
    const std::uint64_t start = offset + PACKED_FIXED_SIZE + at;
    const std::size_t nul = texts.find('\0', at);
    if (nul == std::string_view::npos) {
      add_finding(out, start, message, text.field, check_rule(text.rule),
                  "no NUL is within the " + finding_number(texts.size() - at) +
                      " bytes up to the end of the file");
      return std::nullopt;
    }
    if (nul - at + 1 > text.width) {
      std::string detail;
      append_quoted_bytes(detail, texts.substr(at, nul - at));
      detail += " takes " + finding_number(nul - at + 1) + " bytes with its NUL";
      add_finding(out, start, message, text.field, check_rule(text.rule), detail);
    }
    at = nul + 1;
  }
  return offset + PACKED_FIXED_SIZE + at;
}

void check_text_without_nul(std::uint64_t text_offset, std::uint32_t message,
                            std::uint64_t file_size, CheckFindings& out) {
  add_finding(out, text_offset, message, "text", check_rule("text-end"),
              "the file ends at byte " + finding_number(file_size) + " inside the text");
}

void check_packet_end(std::uint64_t offset, std::string_view marker, const BytesBehind& behind,
                      CheckFindings& out) {
  // FTS-0001: "Packet = PacketHeader { PakdMessage } 00H 00H".
  if (marker.size() < 2) {
    add_finding(out, offset, std::nullopt, "packet end", check_rule("end-marker"),
                marker.empty() ? "the file ends at byte " + finding_number(offset)
                               : "the file ends at byte " + finding_number(offset + 1) +
                                     ", inside the end marker");
    return;
  }
  if (behind.first_not_zero)
    add_finding(out, *behind.first_not_zero, std::nullopt, "packet end", check_rule("behind-end"),
                finding_number(behind.count) + " bytes follow the end marker at byte " +
                    finding_number(offset) + ", not all zero");
}
