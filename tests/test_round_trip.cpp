// The round trip: lumeno lists the type 2 packet that tarvik writes from a
// type 3 packet as it lists the type 3 packet itself, but for what the type
// 2 formats cannot carry. Run over generated packets in both header layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"

namespace {

const std::string LUMENO = LUMENO_PATH;
const std::string TARVIK = TARVIK_PATH;

struct Address {
  std::uint16_t zone, net, node, point;
};

// "domain#zone:net/node.point"; without the domain where it is empty.
std::string address_text(const std::string& domain, const Address& a) {
  return (domain.empty() ? "" : domain + "#") + std::to_string(a.zone) + ":" +
         std::to_string(a.net) + "/" + std::to_string(a.node) +
         (a.point != 0 ? "." + std::to_string(a.point) : "");
}

bool same_node(const Address& a, const Address& b) { return a.net == b.net && a.node == b.node; }

struct Extension {
  std::string name;
  std::optional<std::string> value;
};

struct Message {
  std::string from_name;
  Address from;
  // The domain of the From address where it is not the packet's: the
  // author's, as conference mail names it in its MSGID or Origin line.
  std::optional<std::string> from_domain;
  std::optional<std::pair<std::string, Address>> to;
  std::string subject;
  std::string date;  // 14 digits
  std::string area;  // the message's own; empty for none
  std::string id;
  std::string ref;
  std::vector<Extension> extensions;
  std::string text;
  enum class OriginLine { none, with_domain, without_domain } origin_line = OriginLine::none;
};

using OriginLine = Message::OriginLine;

struct Packet {
  std::string domain;
  Address origin, destination;
  std::string password;
  std::string area;
  std::vector<Message> messages;
};

bool is_conference_mail(const Packet& packet, const Message& message) {
  return !packet.area.empty() || !message.area.empty();
}

std::string type3_bytes(const Packet& p) {
  std::string bytes = type3::header({.from = address_text(p.domain, p.origin),
                                     .to = address_text(p.domain, p.destination),
                                     .creator = "Generated 1.0",
                                     .password = p.password,
                                     .area = p.area});
  for (const Message& m : p.messages) {
    std::vector<std::string> extensions;
    for (const Extension& e : m.extensions)
      extensions.push_back(e.name + (e.value ? " " + *e.value : ""));
    bytes += type3::message(
        {.from = m.from_name + "@" + address_text(m.from_domain.value_or(p.domain), m.from),
         .to = m.to ? m.to->first + "@" + address_text(p.domain, m.to->second) : "",
         .subject = m.subject,
         .date = m.date,
         .area = m.area,
         .id = m.id,
         .ref = m.ref,
         .extensions = extensions,
         .text = m.text});
  }
  return bytes;
}

// --- the generator -------------------------------------------------------

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Packet packet() {
    static const char* const DOMAINS[] = {"testnet", "fidonet", "abcdefgh"};
    Packet p;
    p.domain = DOMAINS[number(0, 2)];
    p.origin = address(true);
    p.destination = address(true);
    p.password = chance(2) ? word(1, 12) : "";
    p.area = chance(2) ? "ECHO." + word(1, 8) : "";
    const int count = number(1, 6);
    for (int i = 0; i < count; ++i) p.messages.push_back(message(p));
    return p;
  }

 private:
  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int one_in) { return number(1, one_in) == 1; }

  std::string word(int shortest, int longest) {
    static const std::string LETTERS =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string w;
    const int length = number(shortest, longest);
    for (int i = 0; i < length; ++i) w += LETTERS[static_cast<std::size_t>(number(0, 61))];
    return w;
  }

  // Names of up to 35 characters, without "@" and not empty.
  std::string name() {
    std::string n = word(1, 12);
    while (chance(2) && n.size() < 24) n += " " + word(1, 10);
    return n.substr(0, 35);
  }

  Address address(bool with_point) {
    return {static_cast<std::uint16_t>(number(1, 65535)),
            static_cast<std::uint16_t>(number(1, 65535)),
            static_cast<std::uint16_t>(number(0, 65535)),
            static_cast<std::uint16_t>(with_point && chance(2) ? number(1, 65535) : 0)};
  }

  // Conference mail has no address lines: where neither its MSGID nor its
  // Origin line names its author, its zones are the packet's, and it has a
  // point only as the packet's own node. So its ends are the packet's own,
  // or other nodes of their zones.
  Address end_of(const Address& packet_end) {
    if (chance(2)) return packet_end;
    Address other = address(false);
    other.zone = packet_end.zone;
    if (same_node(other, packet_end)) other.node = static_cast<std::uint16_t>(other.node + 1);
    return other;
  }

  std::string date() {
    char digits[15];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", number(1969, 2068),
                  number(1, 12), number(1, 28), number(0, 23), number(0, 59), number(0, 59));
    return digits;
  }

  std::string text() {
    static const std::string CHARACTERS =
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:!?-()'\"\t\xE9";
    const int kind = number(1, 6);
    if (kind == 1) return "";
    // Some texts run over several chunks.
    const std::size_t length = kind == 2 ? static_cast<std::size_t>(number(4097, 12000))
                                         : static_cast<std::size_t>(number(1, 600));
    std::string t;
    while (t.size() < length) {
      const int line = number(0, chance(4) ? 200 : 70);
      for (int i = 0; i < line; ++i)
        t += CHARACTERS[static_cast<std::size_t>(
            number(0, static_cast<int>(CHARACTERS.size()) - 1))];
      t += '\r';
    }
    if (chance(3)) t.pop_back();  // a last line without its CR
    return t;
  }

  Message message(const Packet& p) {
    static const char* const NAMES[] = {"PRIV", "FLAGS", "PID", "TZUTC", "CHRS", "Foo"};
    Message m;
    m.from_name = name();
    const bool conference = !p.area.empty() || chance(3);
    if (conference && p.area.empty()) m.area = "LOCAL." + word(1, 8);
    if (!p.area.empty() && chance(4)) m.area = "OTHER";
    // Netmail names its zones and points in its address lines, conference
    // mail its author's in its MSGID or an Origin line: their origins may
    // be any node or point, but for conference mail with neither.
    const int author = conference ? number(1, 4) : 0;  // 1: no address in the ID; 4: Origin line
    m.from = author == 1 || chance(3) ? end_of(p.origin) : address(true);
    if (!conference)
      m.to = std::make_pair(name(), chance(3) ? end_of(p.destination) : address(true));
    else if (chance(2))
      m.to = std::make_pair(name(), end_of(p.destination));
    m.subject = chance(5) ? "" : word(0, 40) + " " + word(0, 30);
    m.date = date();
    if (author == 1)
      m.id = word(8, 8);
    else
      m.id = chance(2) ? " " + word(8, 8) : address_text(p.domain, m.from) + " " + word(8, 8);
    // A Ref may begin with a blank, as that of a reply to an ID without an
    // address does.
    if (chance(2))
      m.ref =
          chance(2) ? " " + word(8, 8) : address_text(p.domain, p.destination) + " " + word(8, 8);
    const int extensions = number(0, 3);
    for (int i = 0; i < extensions; ++i)
      m.extensions.push_back(
          {NAMES[number(0, 5)],
           chance(3) ? std::nullopt : std::optional<std::string>(word(1, 10) + " " + word(0, 20))});
    m.text = text();
    if (author == 4) {
      // The Origin line, with or without the domain, and the last line but
      // for tarvik's SEEN-BY line.
      origin_domain_ = chance(2);
      if (!m.text.empty() && m.text.back() != '\r') m.text += '\r';
      m.text += " * Origin: A (node) of " + word(1, 9) + " (" +
                address_text(origin_domain_ ? p.domain : "", m.from) + ")";
      m.origin_line = origin_domain_ ? OriginLine::with_domain : OriginLine::without_domain;
    }
    return m;
  }

  std::mt19937 random_;
  bool origin_domain_ = false;
};

// --- what the type 2 formats cannot carry --------------------------------

// The SEEN-BY line tarvik closes conference mail with: the message's
// origin and the packet's, then the message's destination and the
// packet's, each left out where it equals the one before it.
std::string seen_by(const Packet& p, const Message& m) {
  const auto item = [](const Address& a) {
    return " " + std::to_string(a.net) + "/" + std::to_string(a.node);
  };
  std::string line = "\rSEEN-BY:" + item(m.from);
  if (!same_node(p.origin, m.from)) line += item(p.origin);
  if (m.to) {
    line += item(m.to->second);
    if (!same_node(p.destination, m.to->second)) line += item(p.destination);
  } else {
    line += item(p.destination);
  }
  return line + "\r";
}

// The address lines tarvik gives netmail, as lumeno lists them: INTL with
// the destination and the origin, FMPT and TOPT for their points.
std::vector<Extension> address_lines(const Message& m) {
  const Address& to = m.to->second;
  std::vector<Extension> lines = {
      {"INTL", address_text("", {to.zone, to.net, to.node, 0}) + " " +
                   address_text("", {m.from.zone, m.from.net, m.from.node, 0})}};
  if (m.from.point != 0) lines.push_back({"FMPT", std::to_string(m.from.point)});
  if (to.point != 0) lines.push_back({"TOPT", std::to_string(to.point)});
  return lines;
}

// Whether the ID names its origin, as tarvik's MSGID line does for an ID
// of an address and a serial, or of a blank and a serial.
bool id_names_origin(const Message& m) { return m.id.find(' ') != std::string::npos; }

// The type 3 packet whose listing lumeno must give for the type 2 packet:
// the dates without their seconds (the weekday form keeps none); the ID of
// the MSGID line, which names its origin; the lines tarvik adds: the
// address lines of netmail, before the additional lines, and the SEEN-BY
// line of conference mail; and, for the type 2+ header, which has no
// domain, the addresses without one, but for the author of conference
// mail named by its MSGID or an Origin line with the domain.
Packet as_type2_carries_it(Packet p, bool has_domain) {
  const std::string domain = p.domain;
  for (Message& m : p.messages) {
    m.date.replace(12, 2, "00");
    if (m.id[0] == ' ') m.id = address_text(domain, m.from) + m.id;
    if (is_conference_mail(p, m)) {
      if (m.origin_line == OriginLine::with_domain ||
          (m.origin_line == OriginLine::none && id_names_origin(m)))
        m.from_domain = domain;
      m.text += seen_by(p, m);
    } else {
      std::vector<Extension> lines = address_lines(m);
      lines.insert(lines.end(), m.extensions.begin(), m.extensions.end());
      m.extensions = lines;
    }
  }
  if (!has_domain) p.domain.clear();
  return p;
}

// The packet header as a type 2 packet lists it.
std::string header_listing(const Packet& p, const std::string& name, bool fsc0048) {
  const std::string domain = fsc0048 ? "" : p.domain;
  return "\n\n ** Packet \"" + name + "\":\nFrom: " + address_text(domain, p.origin) +
         "\nTo:  " + address_text(domain, p.destination) + "\nCreator: " +
         (fsc0048 ? "FSC-0048 header, product code 0x0000" : "FSC-0045 header, product code 0x00") +
         "\n" + (p.password.empty() ? "" : "Password: ********\n") +
         (fsc0048 ? "\nType 2+" : "\nType 2.2");
}

// The listing from the first message on.
std::string messages_part(const std::string& listing) {
  const std::size_t first = listing.find("\n\n ** Message #");
  return first == std::string::npos ? listing : listing.substr(first);
}

// The type 3 listing with the line "Attr: Private" that the type 2 packet
// adds behind the Subj line (or the Date line) of each message with a PRIV
// line, whose private bit tarvik sets.
std::string with_private_bits(std::string listing, const Packet& p) {
  std::size_t at = 0;
  for (const Message& m : p.messages) {
    at = listing.find("\n\n ** Message #", at);
    at = listing.find(m.subject.empty() ? "\nDate: " : "\nSubj: ", at);
    at = listing.find('\n', at + 1);
    bool is_private = false;
    for (const Extension& e : m.extensions) is_private = is_private || e.name == "PRIV";
    if (is_private) listing.insert(at, "\nAttr: Private");
  }
  return listing;
}

// The type 3 listing with the destination address behind the name in the
// To line of each netmail message, as a type 2 packet lists it: the
// record's net and node, the zone of the INTL line, the point of the TOPT
// line and the packet's domain, where its header has one.
std::string with_netmail_addresses(std::string listing, const Packet& carried) {
  std::size_t at = 0;
  for (const Message& m : carried.messages) {
    at = listing.find("\n\n ** Message #", at) + 1;
    if (is_conference_mail(carried, m)) continue;
    at = listing.find("\nTo:   ", at) + 7;
    const std::size_t end = listing.find('\n', at);
    listing.replace(at, end - at, m.to->first + "@" + address_text(carried.domain, m.to->second));
  }
  return listing;
}

class RoundTrip : public ::testing::TestWithParam<bool> {
 protected:
  ProgramRun list(const std::string& name) {
    return run_program(LUMENO, {name}, {.directory = dir_.path()});
  }
  TempDir dir_;
};

TEST_P(RoundTrip, ListsWhatTheType3PacketHolds) {
  const bool fsc0048 = GetParam();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Packet packet = Generator(seed).packet();
    dir_.write("in.3kt", type3_bytes(packet));
    std::vector<std::string> arguments = {"in.3kt", "out.pkt",
                                          address_text(packet.domain, packet.destination)};
    if (fsc0048) arguments.insert(arguments.begin(), "--2plus");
    const ProgramRun converted = run_program(TARVIK, arguments, {.directory = dir_.path()});
    ASSERT_EQ(converted.exit_status, 9) << converted.output;

    const Packet carried = as_type2_carries_it(packet, !fsc0048);
    dir_.write("view.3kt", type3_bytes(carried));
    const ProgramRun expected = list("view.3kt");
    ASSERT_EQ(expected.exit_status, 9);
    const ProgramRun got = list("out.pkt");
    EXPECT_EQ(got.exit_status, 9);
    EXPECT_EQ(got.errors, "");
    const std::string header = header_listing(packet, "out.pkt", fsc0048);
    EXPECT_EQ(got.output.substr(0, header.size()), header);
    ASSERT_EQ(messages_part(got.output), messages_part(with_netmail_addresses(
                                             with_private_bits(expected.output, packet), carried)))
        << "got:\n"
        << got.output << "\nwanted:\n"
        << expected.output;
  }
}

INSTANTIATE_TEST_SUITE_P(HeaderLayouts, RoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& layout) {
                           return std::string(layout.param ? "Fsc0048" : "Fsc0045");
                         });

}  // namespace
