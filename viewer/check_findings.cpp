// The rules, the findings and their two written forms.
#include "check_findings.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "decimal_text.h"
#include "json_text.h"
#include "packet_status.h"
#include "utf8_sequences.h"
#include "visible_form.h"

namespace {

using enum CheckStandard;

// The rules, in the order of a packet. Each `asks` is the standard's
// requirement as the end of a sentence that begins with what was found.
constexpr std::array RULES = {
    // The packet header.
    CheckRule{"packet-type", fts0001, "the packet type word at byte 18 is 2"},
    CheckRule{"capability-copy", fsc0039_fsc0048,
              "a capability word that claims type 2+ has its byte-swapped copy at byte 40, "
              "else readers take the header as plain FTS-0001"},
    CheckRule{"zone-twice", fsc0039_fsc0048,
              "the zones at bytes 34 and 36 are those at bytes 46 and 48 where both are given"},
    CheckRule{"aux-net", fsc0039_fsc0048,
              "a point's packet has origNet 65535 and the net in AuxNet, and only a point's"},
    CheckRule{"header-date", fts0001,
              "month 0 to 11, a day that the month has, hour 0 to 23, minute and second 0 "
              "to 59"},
    CheckRule{"password-padding", fts0001, "a password of fewer than 8 bytes is padded with NULs"},
    CheckRule{"reserved-bytes", fsc0045, "the 8 reserved bytes at byte 8 are zero"},
    // The packed message.
    CheckRule{"message-type", fts0001, "each packed message begins with the type word 2"},
    CheckRule{"record-end", fts0001,
              "a packed message holds 34 fixed bytes, three NUL-terminated texts and its text"},
    CheckRule{"name-length", fts0001, "a name takes at most 36 bytes with its NUL"},
    CheckRule{"subject-length", fts0001, "the subject takes at most 72 bytes with its NUL"},
    CheckRule{"date-length", fts0001, "the 20-byte DateTime holds 19 characters and a NUL"},
    CheckRule{"date-form", fts0001,
              "DateTime reads as \"01 Jan 86  02:34:56\" or, in SEAdog's form, as "
              "\"Mon  1 Jan 86 02:34\""},
    CheckRule{"date-calendar", fts0001, "the day is one that its month has"},
    CheckRule{"text-end", fts0001, "a NUL ends the message text"},
    // The message text.
    CheckRule{"msgid-form", fts0009,
              "\"^AMSGID: origaddr serialno\", the serial number 8 hexadecimal digits"},
    CheckRule{"reply-form", fts0009,
              "\"^AREPLY: origaddr serialno\", the serial number 8 hexadecimal digits"},
    CheckRule{"intl-form", fts4001,
              "\"^AINTL zone:net/node zone:net/node\", the destination first, without a colon "
              "or points"},
    CheckRule{"intl-record", fts4001,
              "INTL's nets and nodes are the record's, those of the message's ultimate "
              "destination and original sender"},
    CheckRule{"intl-missing", fts4001, "netmail between zones carries an INTL line"},
    CheckRule{"point-form", fts4001,
              "\"^AFMPT point\" or \"^ATOPT point\", without a colon, the point 1 to 65535"},
    CheckRule{"chrs-form", fts5003, "\"^ACHRS: identifier level\", the level 1 to 4"},
    CheckRule{"chrs-identifier", fts5003, "the identifier is at most 8 ASCII characters"},
    CheckRule{"tzutc-form", fts4008,
              "\"^ATZUTC: [-]hhmm\": four digits, the minutes 00 to 59, a minus west of UTC "
              "and never a plus"},
    CheckRule{"area-first", fts0004, "the text of conference mail begins with its AREA line"},
    CheckRule{"origin-missing", fts0004, "conference mail carries a \" * Origin: \" line"},
    CheckRule{"origin-address", fts0004,
              "the Origin line ends with the originating address in parentheses"},
    CheckRule{"origin-msgid", fts0004,
              "the Origin line and the MSGID name the same originating system"},
    CheckRule{"seen-by-form", fts0004,
              "\"SEEN-BY: \" and net/node items, a node alone in the net of the item before"},
    CheckRule{"path-form", fts0004,
              "\"^APATH: \" and net/node items, a node alone in the net of the item before"},
    CheckRule{"charset-decode", fts5003,
              "the text is in the character set that its CHRS or CODEPAGE line names"},
    // The packet's end.
    CheckRule{"end-marker", fts0001, "two zero bytes end the packet"},
    CheckRule{"behind-end", fts0001, "nothing follows the end marker (zero bytes are padding)"},
    // A type 3 packet, as it is read and as a conversion into a type 2
    // packet takes it; the names and the subject cut to their fields are
    // findings of name-length and subject-length.
    CheckRule{"header-crlf", type3_packet, "each line ends with a CR alone"},
    CheckRule{"damaged-header", type3_packet,
              "a message header has its seven lines, From, Date and ID not empty, each line of "
              "at most 255 characters and its additional lines within 1 MiB"},
    CheckRule{"text-nul", type3_packet, "a NUL ends each message's text"},
    CheckRule{"early-end", type3_packet,
              "the empty line that ends a packet is the last thing in its file"},
    CheckRule{"header-address", type3_packet,
              "the packet header's From line, and its To line where it has one, are addresses"},
    CheckRule{"no-addressee", type3_packet,
              "a message has a To line, or an area of its own or of the packet"},
    CheckRule{"address-number", fts0001,
              "zone, net, node and point are 16-bit numbers, 0 to 65535"},
    CheckRule{"domain-length", fsc0045, "a domain takes at most the 8 bytes of its field"},
    CheckRule{"password-length", fts0001, "the password takes at most 8 bytes"},
    CheckRule{"party-form", type3_packet, "a From or To text is a user name, \"@\" and an address"},
    CheckRule{"date-text", type3_packet,
              "the Date line is YYYYMMDDhhmmss, each field within its range"},
    CheckRule{"date-year", fts0001,
              "the two-digit year of DateTime is one that its readers take alike, 1980 to 2037"},
};

void append_number(std::string& out, std::uint64_t number) {
  char digits[DECIMAL_DIGITS_MAX];
  out.append(digits, pkt_write_decimal(number, digits));
}

// A member whose value is a string of valid UTF-8.
void append_member(std::string& out, std::string_view key, std::string_view text,
                   JsonEscapes escapes = JsonEscapes::utf8) {
  out += ",\"";
  out += key;
  out += "\":\"";
  append_json_text(out, text.data(), text.size(), escapes);
  out += '"';
}

// The header's form as a summary line names it.
std::string_view form_name(Type2Layout layout) noexcept {
  switch (layout) {
    case Type2Layout::fsc0045:
      return "a type 2.2 header (FSC-0045)";
    case Type2Layout::fsc0048:
      return "a type 2+ header (FSC-0048)";
    case Type2Layout::fts0001:
      break;
  }
  return "a plain header (FTS-0001)";
}

std::string_view layout_word(Type2Layout layout) noexcept {
  switch (layout) {
    case Type2Layout::fsc0045:
      return "2.2";
    case Type2Layout::fsc0048:
      return "2+";
    case Type2Layout::fts0001:
      break;
  }
  return "2";
}

constexpr std::string_view TYPE3_REASON = "its first line is \"3ASCII\"";

}  // namespace

std::string_view check_standard_name(CheckStandard standard) noexcept {
  switch (standard) {
    case fts0001:
      return "FTS-0001";
    case fsc0039_fsc0048:
      return "FSC-0039/FSC-0048";
    case fsc0045:
      return "FSC-0045";
    case fts0009:
      return "FTS-0009";
    case fts4001:
      return "FTS-4001";
    case fts5003:
      return "FTS-5003";
    case fts4008:
      return "FTS-4008";
    case fts0004:
      return "FTS-0004";
    case type3_packet:
      break;
  }
  return "type 3 ASCII packet";
}

std::span<const CheckRule> check_rules() noexcept { return RULES; }

const CheckRule* find_check_rule(std::string_view id) noexcept {
  const auto* found = std::find_if(RULES.begin(), RULES.end(),
                                   [id](const CheckRule& rule) { return rule.id == id; });
  return found != RULES.end() ? found : nullptr;
}

const CheckRule& note_rule(PacketNoteKind kind) noexcept {
  using enum PacketNoteKind;
  std::string_view id;
  switch (kind) {
    case crlf_header_lines:
      id = "header-crlf";
      break;
    case damaged_header:
      id = "damaged-header";
      break;
    case text_without_nul:
      id = "text-nul";
      break;
    case early_end:
      id = "early-end";
      break;
    case header_address:
      id = "header-address";
      break;
    case no_addressee:
      id = "no-addressee";
      break;
    case address_number:
      id = "address-number";
      break;
    case domain_cut:
      id = "domain-length";
      break;
    case password_cut:
      id = "password-length";
      break;
    case name_cut:
      id = "name-length";
      break;
    case subject_cut:
      id = "subject-length";
      break;
    case party_default:
      id = "party-form";
      break;
    case date_text:
      id = "date-text";
      break;
    case date_year:
      id = "date-year";
      break;
  }
  return *find_check_rule(id);
}

CheckFinding& CheckFindings::room() {
  if (size_ == items_.size()) items_.emplace_back();
  return items_[size_];
}

void add_finding(CheckFindings& out, std::uint64_t byte, std::optional<std::uint32_t> message,
                 std::string_view field, const CheckRule& rule, std::string_view detail) {
  CheckFinding& finding = out.room();
  finding.byte = byte;
  finding.message = message;
  finding.field = field;
  finding.rule = &rule;
  finding.text.clear();
  finding.text.reserve(detail.size() + 2 + rule.asks.size());
  finding.text += detail;
  finding.text += std::string_view("; ");
  finding.text += rule.asks;
  out.commit();
}

void append_quoted_bytes(std::string& out, std::string_view bytes, std::size_t limit) {
  out += '"';
  for (const char c : bytes.substr(0, limit)) {
    char quoted[QUOTED_BYTE_ROOM];
    out.append(quoted, pkt_quote_byte(static_cast<unsigned char>(c), quoted));
  }
  out += '"';
  if (bytes.size() > limit) out += "...";
}

void append_finding_line(std::string& out, std::string_view file, const CheckFinding& finding) {
  using namespace std::string_view_literals;
  out += file;
  out += ':';
  append_number(out, finding.byte);
  out += ": "sv;
  if (finding.message) {
    out += "message "sv;
    append_number(out, *finding.message);
    out += ": "sv;
  }
  out += finding.field;
  out += ": "sv;
  out += finding.text;
  out += " ("sv;
  out += check_standard_name(finding.rule->standard);
  out += ")\n"sv;
}

void append_finding_json(std::string& out, std::string_view file, const CheckFinding& finding,
                         JsonEscapes escapes) {
  out += "{\"record\":\"finding\"";
  // The name as the JSON lines give it: valid UTF-8 as it is, every
  // other byte as \xNN.
  append_member(out, "file", file, escapes);
  out += ",\"byte\":";
  append_number(out, finding.byte);
  out += ",\"message\":";
  if (finding.message)
    append_number(out, *finding.message);
  else
    out += "null";
  append_member(out, "field", finding.field);
  append_member(out, "rule", finding.rule->id);
  append_member(out, "standard", check_standard_name(finding.rule->standard));
  append_member(out, "text", finding.text);
  out += "}\n";
}

void append_summary_line(std::string& out, std::string_view file, const CheckSummary& summary) {
  out += file;
  out += ": ";
  if (summary.format == CheckedFormat::none) {
    out += "not checked";
  } else {
    append_number(out, summary.findings);
    out += summary.findings == 1 ? " finding in " : " findings in ";
    if (summary.format == CheckedFormat::type3) {
      out += "a type 3 ASCII packet: ";
      out += TYPE3_REASON;
    } else {
      out += "a type 2 packet with ";
      out += form_name(summary.header.layout);
      out += ": ";
      out += summary.header.reason;
    }
  }
  if (summary.status != PS_END_OF_PKT) {
    out += summary.format == CheckedFormat::none ? ": " : "; reading stopped: ";
    const char* text = pkt_status_text(summary.status);
    out += text != nullptr ? text : "Unknown";
    out += " (status ";
    append_number(out, static_cast<std::uint64_t>(summary.status));
    out += ')';
  }
  out += '\n';
}

void append_summary_json(std::string& out, std::string_view file, const CheckSummary& summary,
                         JsonEscapes escapes) {
  out += "{\"record\":\"checked\"";
  append_member(out, "file", file, escapes);
  switch (summary.format) {
    case CheckedFormat::none:
      out += ",\"format\":null,\"header\":null,\"reason\":null";
      break;
    case CheckedFormat::type3:
      out += ",\"format\":\"type 3\",\"header\":null";
      append_member(out, "reason", TYPE3_REASON);
      break;
    case CheckedFormat::type2:
      out += ",\"format\":\"type 2\"";
      append_member(out, "header", layout_word(summary.header.layout));
      append_member(out, "reason", summary.header.reason);
      break;
  }
  out += ",\"findings\":";
  append_number(out, summary.findings);
  out += ",\"status\":";
  append_number(out, static_cast<std::uint64_t>(summary.status));
  out += "}\n";
}
