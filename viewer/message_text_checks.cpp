// The checks of a packed message's text, line by line.
#include "message_text_checks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "control_line_fields.h"
#include "decimal_text.h"
#include "type2_layout.h"

namespace {

namespace PackedMessage = type2_layout::PackedMessage;

// Whether `line` begins with `prefix`: a comparison of a known length,
// which needs no call.
template <std::size_t Size>
bool begins_with(std::string_view line, const char (&prefix)[Size]) noexcept {
  return line.size() >= Size - 1 && std::memcmp(line.data(), prefix, Size - 1) == 0;
}

// The control lines whose values are checked.
enum class Checked : std::uint8_t { none, msgid, reply, intl, fmpt, topt, chrs, tzutc, path };

// A control line's name, as the findings give it (which outlives the
// line), and its kind; Checked::none for a name whose value is not
// checked. Every control line passes here: the length tells most names
// apart at once.
struct CheckedName {
  std::string_view name;
  Checked kind = Checked::none;
};

CheckedName checked_name(std::string_view written) noexcept {
  static constexpr CheckedName FOUR[] = {{"INTL", Checked::intl},
                                         {"FMPT", Checked::fmpt},
                                         {"TOPT", Checked::topt},
                                         {"CHRS", Checked::chrs},
                                         {"PATH", Checked::path}};
  static constexpr CheckedName FIVE[] = {
      {"MSGID", Checked::msgid}, {"REPLY", Checked::reply}, {"TZUTC", Checked::tzutc}};
  if (written.size() == 4) {
    for (const CheckedName& known : FOUR)
      if (std::memcmp(written.data(), known.name.data(), 4) == 0) return known;
  } else if (written.size() == 5) {
    for (const CheckedName& known : FIVE)
      if (std::memcmp(written.data(), known.name.data(), 5) == 0) return known;
  }
  return {};
}

using type2_layout::word_at;

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Whether a line that begins with `c` may be one that a check looks at:
// AREA, a control line, Origin, SEEN-BY, or one whose LFs come first.
bool may_be_checked(char c) noexcept {
  return c == 'A' || c == '\x01' || c == ' ' || c == 'S' || c == '\n';
}

bool is_hex_digit(char c) noexcept {
  return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool take_char(std::string_view& text, char c) noexcept {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
  return true;
}

void skip_blanks(std::string_view& text) noexcept {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
}

// A finding whose detail quotes the line or part of it.
void add_quoting(CheckFindings& out, std::uint64_t offset, std::uint32_t message,
                 std::string_view field, std::string_view rule_id, std::string_view quoted,
                 std::string_view what) {
  std::string detail;
  append_quoted_bytes(detail, quoted);
  detail += ' ';
  detail += what;
  add_finding(out, offset, message, field, check_rule(rule_id), detail);
}

// "zone:net/node" of FTS-4001 at the start of `text`, which moves behind it.
struct ZoneNetNode {
  std::uint16_t zone, net, node;
};

std::optional<ZoneNetNode> take_zone_net_node(std::string_view& text) noexcept {
  ZoneNetNode address{};
  const std::optional<std::uint16_t> zone = pkt_take_word(text);
  if (!zone || !take_char(text, ':')) return std::nullopt;
  const std::optional<std::uint16_t> net = pkt_take_word(text);
  if (!net || !take_char(text, '/')) return std::nullopt;
  const std::optional<std::uint16_t> node = pkt_take_word(text);
  if (!node) return std::nullopt;
  address = {*zone, *net, *node};
  return address;
}

// What is wrong with the value of a MSGID or REPLY line, FTS-0009's
// "origaddr serialno": an origaddr in double quotes ("" inside standing for
// one) or without a blank, one blank, and "any eight character hexadecimal
// number"; empty where nothing is. `origaddr` (OUT) is the address.
std::string id_fault(std::string_view value, std::string_view& origaddr) {
  std::size_t end = 0;  // behind the origaddr
  if (!value.empty() && value[0] == '"') {
    end = 1;
    for (;;) {
      end = value.find('"', end);
      if (end == std::string_view::npos) return "has no closing quote behind its origaddr";
      if (end + 1 < value.size() && value[end + 1] == '"') {
        end += 2;
        continue;
      }
      ++end;
      break;
    }
    origaddr = value.substr(1, end - 2);
  } else {
    end = value.find(' ');
    if (end == std::string_view::npos) return "has no blank and serial number behind its origaddr";
    origaddr = value.substr(0, end);
  }
  if (end == 0 || origaddr.empty()) return "has no origaddr";
  if (end >= value.size() || value[end] != ' ')
    return "has no blank and serial number behind its origaddr";
  const std::string_view serial = value.substr(end + 1);
  if (serial.size() != 8 ||
      !std::all_of(serial.begin(), serial.end(), [](char c) { return is_hex_digit(c); })) {
    std::string fault = "has the serial number ";
    append_quoted_bytes(fault, serial);
    return fault + ", not 8 hexadecimal digits";
  }
  return {};
}

// What is wrong with a list of FTS-0004's SEEN-BY or PATH line: blanks
// between its items, each net/node, or a node alone that takes the net of
// the item before; none at the start of the list. Empty where nothing is.
std::string net_node_list_fault(std::string_view list) {
  bool have_net = false;
  // The items are short: they are cut out a byte at a time, where a call
  // would cost more than the bytes.
  const std::size_t size = list.size();
  std::size_t at = 0;
  while (at < size && list[at] == ' ') ++at;
  if (at == size) return "lists no net/node";
  while (at < size) {
    std::size_t end = at;
    while (end < size && list[end] != ' ') ++end;
    const std::string_view item = list.substr(at, end - at);
    std::string_view rest = item;
    bool fits = pkt_take_word(rest).has_value();
    if (fits && take_char(rest, '/')) {
      fits = pkt_take_word(rest).has_value();
      have_net = true;
    } else if (fits && rest.empty() && !have_net) {
      std::string fault = "begins with the node ";
      append_quoted_bytes(fault, item);
      return fault + " without its net";
    }
    if (!fits || !rest.empty()) {
      std::string fault = "holds the item ";
      append_quoted_bytes(fault, item);
      return fault + ", not a net/node";
    }
    at = end;
    while (at < size && list[at] == ' ') ++at;
  }
  return {};
}

}  // namespace

MessageFacts message_facts(std::uint32_t number,
                           std::span<const unsigned char, PACKED_FIXED_SIZE> fixed,
                           const Type2Header& header) noexcept {
  MessageFacts facts;
  facts.number = number;
  facts.orig_net = word_at(fixed.data(), PackedMessage::orig_net);
  facts.orig_node = word_at(fixed.data(), PackedMessage::orig_node);
  facts.dest_net = word_at(fixed.data(), PackedMessage::dest_net);
  facts.dest_node = word_at(fixed.data(), PackedMessage::dest_node);
  facts.orig_zone = header.origin.zone;
  facts.dest_zone = header.destination.zone;
  return facts;
}

MessageTextChecks::MessageTextChecks(const MessageFacts& facts, std::uint64_t text_offset) noexcept
    : facts_(facts),
      text_offset_(text_offset),
      next_offset_(text_offset),
      line_offset_(text_offset) {}

void MessageTextChecks::keep(std::string_view piece) noexcept {
  const std::size_t room = TEXT_LINE_ROOM - line_size_;
  std::memcpy(line_ + line_size_, piece.data(), std::min(room, piece.size()));
  line_size_ += std::min(room, piece.size());
  line_cut_ = line_cut_ || piece.size() > room;
}

void MessageTextChecks::take(std::string_view bytes, CheckFindings& out) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at != end) {
    const auto* cr =
        static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
    if (cr == nullptr) {
      keep(std::string_view(at, static_cast<std::size_t>(end - at)));
      next_offset_ += static_cast<std::uint64_t>(end - at);
      return;
    }
    const auto size = static_cast<std::size_t>(cr - at);
    if (line_size_ != 0 || line_cut_) {
      keep(std::string_view(at, size));
      check_line(std::string_view(line_, line_size_), line_offset_, line_cut_, out);
      line_size_ = 0;
      line_cut_ = false;
    } else if (size == 0 || !may_be_checked(*at)) {
      // Most lines are text that no check looks at.
      first_line_ = false;
      leading_ = false;
    } else {
      // A line that these bytes hold whole is checked where it stands.
      check_line(std::string_view(at, std::min(size, TEXT_LINE_ROOM)), line_offset_,
                 size > TEXT_LINE_ROOM, out);
    }
    next_offset_ += size + 1;
    line_offset_ = next_offset_;
    at = cr + 1;
  }
}

void MessageTextChecks::finish(CheckFindings& out) {
  if (line_size_ > 0 || line_cut_)
    check_line(std::string_view(line_, line_size_), line_offset_, line_cut_, out);
  line_size_ = 0;
  line_cut_ = false;
  const std::uint32_t message = facts_.number;
  // FTS-0004: conference mail carries the Origin line " * Origin: ... (address)".
  if (conference_ && !origin_offset_)
    add_finding(out, next_offset_, message, "Origin", check_rule("origin-missing"),
                "the text of conference mail ends without an Origin line");
  if (conference_ && origin_offset_ && origin_readable_ && !origin_address_)
    add_finding(out, *origin_offset_, message, "Origin", check_rule("origin-address"),
                "the last Origin line names no address between its last parentheses");
  // The Origin line (FTS-0004) and the MSGID (FTS-0009) both give the
  // originating system's address; the parts that both give must agree.
  if (conference_ && origin_address_ && msgid_address_) {
    const Address& origin = *origin_address_;
    const Address& id = *msgid_address_;
    if ((origin.zone && id.zone && *origin.zone != *id.zone) || origin.net != id.net ||
        origin.node != id.node || origin.point != id.point) {
      const auto text = [](const Address& a) {
        return (a.zone ? finding_number(*a.zone) + ":" : std::string()) + finding_number(a.net) +
               "/" + finding_number(a.node) +
               (a.point != 0 ? "." + finding_number(a.point) : std::string());
      };
      add_finding(out, *origin_offset_, message, "Origin", check_rule("origin-msgid"),
                  "the Origin line names " + text(origin) + " and the MSGID " + text(id));
    }
  }
  // FTS-4001: "The INTL control paragraph shall be used to give information
  // about the zone numbers of the original sender and the ultimate
  // addressee"; without it, a reader takes the packet's zones, which here
  // differ.
  if (!conference_ && !intl_ && facts_.orig_zone != 0 && facts_.dest_zone != 0 &&
      facts_.orig_zone != facts_.dest_zone)
    add_finding(out, text_offset_, message, "INTL", check_rule("intl-missing"),
                "netmail in a packet from zone " + finding_number(facts_.orig_zone) + " to zone " +
                    finding_number(facts_.dest_zone) + " has no INTL line");
}

std::optional<MessageTextChecks::Address> MessageTextChecks::read_address(
    std::string_view text) noexcept {
  Address address;
  // "domain#" before the address or "@domain" behind it name its network.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos)
    text.remove_prefix(hash + 1);
  const std::optional<std::uint16_t> first = pkt_take_word(text);
  if (!first) return std::nullopt;
  std::optional<std::uint16_t> net = first;
  if (take_char(text, ':')) {
    address.zone = first;
    net = pkt_take_word(text);
  }
  if (!net || !take_char(text, '/')) return std::nullopt;
  const std::optional<std::uint16_t> node = pkt_take_word(text);
  if (!node) return std::nullopt;
  address.net = *net;
  address.node = *node;
  if (take_char(text, '.')) {
    const std::optional<std::uint16_t> point = pkt_take_word(text);
    if (!point) return std::nullopt;
    address.point = *point;
  }
  if (take_char(text, '@')) {
    if (text.empty() || text.find(' ') != std::string_view::npos) return std::nullopt;
    text = {};
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

void MessageTextChecks::check_line(std::string_view line, std::uint64_t offset, bool cut,
                                   CheckFindings& out) {
  const bool first = first_line_;
  first_line_ = false;
  std::size_t lfs = 0;
  while (lfs < line.size() && line[lfs] == '\n') ++lfs;
  line.remove_prefix(lfs);
  offset += lfs;
  if (line.empty() || !may_be_checked(line[0])) {
    leading_ = false;
    return;
  }
  const std::uint32_t message = facts_.number;
  // FTS-0004: "AREA:CONFERENCE", the first line of conference mail's text.
  if (begins_with(line, "AREA:")) {
    if (first)
      conference_ = true;
    else if (leading_)
      add_finding(out, offset, message, "AREA", check_rule("area-first"),
                  "the AREA line stands behind the text's first line, which makes the message "
                  "netmail to its readers");
    return;
  }
  if (line[0] == '\x01') {
    // An INTL line, whatever its form, gives the zones; its form is checked apart.
    if (begins_with(line, "\x01INTL") && (line.size() == 5 || line[5] == ' ' || line[5] == ':'))
      intl_ = true;
    if (!cut) check_control_line(line, offset, out);
    return;
  }
  leading_ = false;
  if (begins_with(line, " * Origin: ")) {
    origin_offset_ = offset;
    origin_readable_ = !cut;
    origin_address_.reset();
    if (cut) return;
    // The address between the last "(" and the ")" that ends the line,
    // blanks behind it allowed.
    const std::string_view body = line.substr(0, line.find_last_not_of(' ') + 1);
    const std::size_t open = body.rfind('(');
    if (body.ends_with(')') && open != std::string_view::npos)
      origin_address_ = read_address(body.substr(open + 1, body.size() - open - 2));
    return;
  }
  // FTS-0004: "SEEN-BY: " and the net/node numbers of the systems that
  // have received the message.
  if (begins_with(line, "SEEN-BY") && !cut) {
    std::string_view list = line.substr(7);
    if (!take_char(list, ':'))
      add_quoting(out, offset, message, "SEEN-BY", "seen-by-form", line,
                  "has no colon behind SEEN-BY");
    else if (const std::string fault = net_node_list_fault(list); !fault.empty())
      add_quoting(out, offset, message, "SEEN-BY", "seen-by-form", line, fault);
  }
}

void MessageTextChecks::check_control_line(std::string_view line, std::uint64_t offset,
                                           CheckFindings& out) {
  const std::uint32_t message = facts_.number;
  const std::string_view body = line.substr(1);
  // The name ends at the first colon or blank.
  std::size_t name_end = 0;
  while (name_end < body.size() && body[name_end] != ':' && body[name_end] != ' ') ++name_end;
  const auto [name, kind] = checked_name(body.substr(0, name_end));
  if (kind == Checked::none) return;
  std::string_view rest = body.substr(name.size());
  // FTS-0009: '"^AMSGID:" ... followed by a space, the address of the
  // originating system, and a serial number'; REPLY likewise. The serial
  // number is the line's last word: a blank behind it would make another
  // identification of the message for a reader that compares the lines.
  if (kind == Checked::msgid || kind == Checked::reply) {
    const bool msgid = kind == Checked::msgid;
    const std::string_view rule_id = msgid ? "msgid-form" : "reply-form";
    std::string_view origaddr;
    const bool opens = take_char(rest, ':') && take_char(rest, ' ');
    // The fault's text is made only where there is one: most lines have none.
    const std::string fault =
        opens ? id_fault(rest, origaddr) : "does not begin with \": \" behind its name";
    if (!fault.empty()) add_quoting(out, offset, message, name, rule_id, line, fault);
    if (msgid && !msgid_seen_) {
      msgid_seen_ = true;
      if (fault.empty()) msgid_address_ = read_address(origaddr);
      // Only an address that names its zone is compared with the Origin line.
      if (msgid_address_ && !msgid_address_->zone) msgid_address_.reset();
    }
    return;
  }
  // The values of the other lines are numbers and words, which their
  // readers take as such: blanks behind them change nothing.
  rest = rest.substr(0, rest.find_last_not_of(' ') + 1);
  // FTS-4001: '<SOH>"INTL "<destination address>" "<origin address><CR>',
  // each "<zone>:<net>/<node>"; "it does not contain any colon after the
  // control tag".
  if (kind == Checked::intl) {
    std::optional<ZoneNetNode> destination, origin;
    if (take_char(rest, ' ')) destination = take_zone_net_node(rest);
    if (destination && take_char(rest, ' ')) origin = take_zone_net_node(rest);
    if (!origin || !rest.empty()) {
      add_quoting(out, offset, message, name, "intl-form", line,
                  "is not INTL, a blank, zone:net/node, a blank and zone:net/node");
      return;
    }
    // FTS-0001 gives the record's nets and nodes as those "of message";
    // in conference mail they are the forwarding node's, and FTS-4001
    // advises against INTL there.
    if (!conference_ &&
        (destination->net != facts_.dest_net || destination->node != facts_.dest_node ||
         origin->net != facts_.orig_net || origin->node != facts_.orig_node))
      add_quoting(out, offset, message, name, "intl-record", line,
                  "disagrees with the record's origin " + finding_number(facts_.orig_net) + "/" +
                      finding_number(facts_.orig_node) + " and destination " +
                      finding_number(facts_.dest_net) + "/" + finding_number(facts_.dest_node));
    return;
  }
  // FTS-4001: '<SOH>"FMPT <point number>"<CR>', "an unsigned integer in
  // the range 1-65535"; TOPT likewise.
  if (kind == Checked::fmpt || kind == Checked::topt) {
    std::optional<std::uint16_t> point;
    if (take_char(rest, ' ')) point = pkt_take_word(rest);
    if (!point || *point == 0 || !rest.empty())
      add_quoting(out, offset, message, name, "point-form", line,
                  "is not its name, a blank and a point number from 1 to 65535");
    return;
  }
  // FTS-5003: "^ACHRS: <identifier> <level>", the identifier "no more than
  // eight (8) ASCII characters", the level "a positive integer"; the levels
  // that it documents are 1 to 4 (0 is pure ASCII, to be named "ASCII 1").
  if (kind == Checked::chrs) {
    if (!take_char(rest, ':')) {
      add_quoting(out, offset, message, name, "chrs-form", line, "has no colon behind CHRS");
      return;
    }
    skip_blanks(rest);
    const std::string_view identifier = rest.substr(0, rest.find(' '));
    rest.remove_prefix(identifier.size());
    if (identifier.empty()) {
      add_quoting(out, offset, message, name, "chrs-form", line, "names no identifier");
      return;
    }
    if (identifier.size() > 8 || !std::all_of(identifier.begin(), identifier.end(),
                                              [](char c) { return c > ' ' && c < 0x7F; }))
      add_quoting(out, offset, message, name, "chrs-identifier", identifier,
                  "is not an identifier of 1 to 8 ASCII characters");
    skip_blanks(rest);
    std::string_view level = rest;
    const std::optional<std::uint16_t> value = pkt_take_word(level);
    if (rest.empty())
      add_quoting(out, offset, message, name, "chrs-form", line, "names no level");
    else if (!value || *value < 1 || *value > 4 || !level.empty())
      add_quoting(out, offset, message, name, "chrs-form", line,
                  "has a level that is not 1, 2, 3 or 4");
    return;
  }
  // FTS-4008: "^aTZUTC: <current offset from UTC>" in the format
  // "<[-]hhmm>": "All four digits must be present", "Implementations must
  // NOT put a plus ... in front of the offset".
  if (kind == Checked::tzutc) {
    std::string_view offset_text;
    bool fits = take_char(rest, ':');
    if (fits) {
      skip_blanks(rest);
      offset_text = rest;
      take_char(rest, '-');
      fits = rest.size() == 4 &&
             std::all_of(rest.begin(), rest.end(), [](char c) { return is_digit(c); }) &&
             (rest[2] - '0') * 10 + (rest[3] - '0') <= 59;
    }
    if (!fits)
      add_quoting(out, offset, message, name, "tzutc-form", line,
                  offset_text.starts_with('+') ? "puts a plus in front of the offset"
                                               : "does not give the offset as [-]hhmm");
    return;
  }
  // FTS-0004: "^APATH: " and the net/node numbers of the systems that
  // the message passed.
  if (kind == Checked::path) {
    const std::string fault =
        take_char(rest, ':') ? net_node_list_fault(rest) : "has no colon behind PATH";
    if (!fault.empty()) add_quoting(out, offset, message, name, "path-form", line, fault);
  }
}
