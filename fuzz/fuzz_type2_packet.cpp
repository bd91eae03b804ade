// Fuzz target: a type 2 packet (the input, its repeat marks expanded) read
// through the processing loop of the lister. The records handed to the
// hooks, the count and the status must be those that the layouts of
// FTS-0001, FSC-0045 and FSC-0048, decoded here by hand, give.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "message_parties.h"
#include "open_descriptors.h"
#include "packet_dates.h"
#include "packet_loop.h"
#include "packet_status.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// --- what the hooks receive ----------------------------------------------

std::string shown_text(const Text& text) { return text ? "\"" + *text + "\"" : "-"; }

std::string shown_lines(const ExtensionLine* line) {
  std::string out;
  for (; line != nullptr; line = line->next.get())
    out += " [" + line->name + (line->value ? "=" + *line->value : "") + "]";
  return out;
}

std::string shown_address(const std::optional<NodeAddress>& a) {
  if (!a) return "-";
  const std::string domain(a->domain, strnlen(a->domain, DOMAIN_SIZE));
  return (domain.empty() ? "" : domain + "#") + std::to_string(a->zone) + ":" +
         std::to_string(a->net) + "/" + std::to_string(a->node) +
         (a->point != 0 ? "." + std::to_string(a->point) : "");
}

struct Received {
  std::optional<std::string> packet;
  std::vector<std::string> messages;
};

std::int16_t take_packet(void* context, const char*, const PacketHeader* h, PacketStatus* status) {
  static_cast<Received*>(context)->packet =
      shown_text(h->from) + " " + shown_text(h->to) + " " + shown_text(h->creator) + " " +
      shown_text(h->password) + " " + shown_text(h->area) + shown_lines(h->extensions.get()) + " " +
      shown_address(h->from_address) + " " + shown_address(h->to_address);
  *status = PS_OK;
  return 0;
}

std::int16_t take_filter(void*, const MessageHeader*, PacketStatus* status) {
  *status = PS_OK;
  return 0;
}

std::string chunk_text(const char* text, std::int16_t length) {
  FUZZ_CHECK(length > 0 && length <= 4096);
  std::string chunk(text, static_cast<std::size_t>(length));
  // Only the last byte of a chunk can be the text's NUL.
  FUZZ_CHECK(chunk.find('\0') == std::string::npos || chunk.find('\0') == chunk.size() - 1);
  if (chunk.back() == '\0') chunk.pop_back();
  return chunk;
}

std::string shown_party(const MessageParty& party) {
  return (party.name ? "\"" + std::string(*party.name) + "\"" : "-") + "@" +
         shown_address(party.address);
}

std::string shown_calendar(const std::optional<PacketCalendar>& c) {
  if (!c) return "-";
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", c->year, c->month, c->day,
                c->hour, c->minute, c->second);
  return digits;
}

std::int16_t take_start(void* context, const PacketHeader*, const MessageHeader* m, char* text,
                        std::int16_t length, PacketStatus* status) {
  const MessageParties parties = pkt_message_parties(*m);
  static_cast<Received*>(context)->messages.push_back(
      shown_text(m->from) + " " + shown_text(m->to) + " " + shown_text(m->subject) + " " +
      shown_text(m->date) + " " + shown_calendar(pkt_message_date(*m).calendar) + " " +
      shown_party(parties.from) + " " + shown_party(parties.to) + " " +
      shown_address(parties.record_origin) + " " + shown_address(parties.record_destination) + " " +
      shown_text(m->area) + " " + shown_text(m->id) + " " + shown_text(m->ref) +
      shown_lines(m->extensions.get()) + " attr " + std::to_string(m->attribute) + " text " +
      chunk_text(text, length));
  *status = PS_OK;
  return 0;
}

std::int16_t take_text(void* context, const PacketHeader*, const MessageHeader*, char* text,
                       std::int16_t length, PacketStatus* status) {
  static_cast<Received*>(context)->messages.back() += chunk_text(text, length);
  *status = PS_OK;
  return 0;
}

constexpr PacketHooks HOOKS{take_packet, take_filter, take_start, take_text, nullptr};

// --- the packet decoded by hand ------------------------------------------

struct Expected {
  PacketStatus status = PS_END_OF_PKT;
  std::optional<std::string> packet;
  std::vector<std::string> messages;
};

unsigned word(const Bytes& b, std::size_t at) {
  return static_cast<unsigned>(b[at] | (b[at + 1] << 8));
}

std::string quoted(const std::string& text) { return text.empty() ? "-" : "\"" + text + "\""; }

// A text of at most `width` bytes at `at`, up to its NUL.
std::string text_at(const Bytes& b, std::size_t at, std::size_t width) {
  std::string text;
  for (std::size_t i = at; i < at + width && b[i] != 0; ++i) text += static_cast<char>(b[i]);
  return text;
}

struct End {
  unsigned zone = 0, net = 0, node = 0, point = 0;
  std::string domain;
};

std::string address(const End& e) {
  return (e.domain.empty() ? "" : e.domain + "#") + std::to_string(e.zone) + ":" +
         std::to_string(e.net) + "/" + std::to_string(e.node) +
         (e.point != 0 ? "." + std::to_string(e.point) : "");
}

std::string hex(unsigned value, int digits) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (int i = digits - 1; i >= 0; --i) out += HEX[(value >> (4 * i)) & 15];
  return out;
}

struct Header {
  End orig, dest;
  std::string record;
};

Header decode_header(const Bytes& b) {
  Header h;
  h.orig = {word(b, 34), word(b, 20), word(b, 0), 0, ""};
  h.dest = {word(b, 36), word(b, 22), word(b, 2), 0, ""};
  const unsigned copy = word(b, 40);
  std::string document = "FTS-0001", type = "2";
  std::string product = hex(b[24], 2);
  if (word(b, 16) == 2) {
    document = "FSC-0045";
    type = "2.2";
    h.orig.point = word(b, 4);
    h.dest.point = word(b, 6);
    h.orig.domain = text_at(b, 38, 8);
    h.dest.domain = text_at(b, 46, 8);
  } else if ((word(b, 44) & 1) != 0 && word(b, 44) == (((copy & 0xFF) << 8) | (copy >> 8))) {
    document = "FSC-0048";
    type = "2+";
    if (word(b, 46) != 0) h.orig.zone = word(b, 46);
    if (word(b, 48) != 0) h.dest.zone = word(b, 48);
    h.orig.point = word(b, 50);
    h.dest.point = word(b, 52);
    if (h.orig.net == 0xFFFF && word(b, 38) != 0) h.orig.net = word(b, 38);
    product = hex(b[42], 2) + product;
  }
  h.record = "\"" + address(h.orig) + "\" \"" + address(h.dest) + "\" \"" + document +
             " header, product code 0x" + product + "\" " + quoted(text_at(b, 26, 8)) +
             " - [Type=" + type + "] " + address(h.orig) + " " + address(h.dest);
  return h;
}

// A decimal number of 0 to 65535 and nothing else but trailing blanks
// (`blanks`), else none.
std::optional<unsigned> number(const std::string& text, bool blanks) {
  std::size_t digits = 0;
  unsigned value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
    if (value > 65535) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::string rest = text.substr(digits);
  if (!rest.empty() && !(blanks && rest.find_first_not_of(' ') == std::string::npos))
    return std::nullopt;
  return value;
}

// "zone:net/node" at the start of `text`: its zone and the characters it
// takes, or none.
std::optional<std::pair<unsigned, std::size_t>> zone_net_node(const std::string& text) {
  std::size_t at = 0;
  unsigned zone = 0;
  for (int part = 0; part < 3; ++part) {
    const std::size_t start = at;
    unsigned value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
      if (value > 65535) return std::nullopt;
    }
    if (at == start) return std::nullopt;
    if (part == 0) zone = value;
    if (part < 2) {
      if (at == text.size() || text[at] != (part == 0 ? ':' : '/')) return std::nullopt;
      ++at;
    }
  }
  return std::make_pair(zone, at);
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

struct Leading {
  std::string area, id, ref, lines;
  bool intl = false;
  unsigned orig_zone = 0, dest_zone = 0;
  std::optional<unsigned> fmpt, topt;
};

// The leading lines from `at`; yields where the text behind them begins.
std::size_t leading_lines(const Bytes& b, std::size_t at, Leading& l) {
  bool id = false, ref = false;
  std::size_t taken = 0;
  for (bool first = true;; first = false) {
    std::size_t end = at;
    while (end < b.size() && b[end] != '\r' && b[end] != 0) ++end;
    if (end - at > 1024) return at;
    const std::size_t used = end - at + (end < b.size() && b[end] == '\r' ? 1 : 0);
    if (taken + used > 65536) return at;
    const std::string line(b.begin() + static_cast<std::ptrdiff_t>(at),
                           b.begin() + static_cast<std::ptrdiff_t>(end));
    if (first && line.rfind("AREA:", 0) == 0) {
      const std::size_t tag = line.find_first_not_of(' ', 5);
      l.area = tag == std::string::npos ? "" : line.substr(tag);
    } else if (!line.empty() && line[0] == '\x01') {
      const std::size_t split = line.find_first_of(": ", 1);
      const std::string name = line.substr(1, split == std::string::npos ? split : split - 1);
      if (name.empty()) return at;
      std::optional<std::string> value;
      if (split != std::string::npos && (name == "MSGID" || name == "REPLY")) {
        // All behind "NAME: ": the colon and one blank go.
        std::size_t start = split + 1;
        if (line[split] == ':' && start < line.size() && line[start] == ' ') ++start;
        value = line.substr(start);
      } else if (split != std::string::npos) {
        const std::size_t start = line.find_first_not_of(' ', split + 1);
        value = start == std::string::npos ? "" : line.substr(start);
      }
      const std::string v = value.value_or("");
      if (name == "MSGID" && !id) {
        id = true;
        l.id = v;
      } else if (name == "REPLY" && !ref) {
        ref = true;
        l.ref = v;
      } else {
        if (lower(name) == "intl") {
          // The destination, one blank or more, the origin.
          const auto dest = zone_net_node(v);
          if (dest && dest->second < v.size() && v[dest->second] == ' ') {
            const std::size_t second = v.find_first_not_of(' ', dest->second);
            const auto orig =
                second == std::string::npos ? std::nullopt : zone_net_node(v.substr(second));
            if (orig) {
              l.intl = true;
              l.dest_zone = dest->first;
              l.orig_zone = orig->first;
            }
          }
        } else if (lower(name) == "fmpt" && number(v, true)) {
          l.fmpt = number(v, true);
        } else if (lower(name) == "topt" && number(v, true)) {
          l.topt = number(v, true);
        }
        l.lines += " [" + name + (value && !value->empty() ? "=" + *value : "") + "]";
      }
    } else {
      return at;
    }
    at += used;
    taken += used;
  }
}

// An author's address: blanks, "zone:net/node", ".point", a "domain#"
// before or an "@domain" behind, blanks; the domain its first label, of 1
// to 8 characters.
std::optional<End> author(std::string text, const std::string& packet_domain) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::optional<std::string> domain;
  if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
    domain = text.substr(0, hash);
    text.erase(0, hash + 1);
  }
  const auto first = zone_net_node(text);
  if (!first) return std::nullopt;
  End e;
  e.zone = first->first;
  std::size_t at = text.find(':') + 1;
  e.net = static_cast<unsigned>(std::stoul(text.substr(at)));
  at = text.find('/') + 1;
  e.node = static_cast<unsigned>(std::stoul(text.substr(at)));
  std::string rest = text.substr(first->second);
  if (!rest.empty() && rest[0] == '.') {
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    const auto point = number(rest.substr(1, digits - 1), false);
    if (!point) return std::nullopt;
    e.point = *point;
    rest.erase(0, digits);
  }
  if (!rest.empty() && rest[0] == '@') {
    if (domain) return std::nullopt;
    domain = rest.substr(1);
    rest.clear();
  }
  if (!rest.empty()) return std::nullopt;
  if (domain) {
    const std::string label = domain->substr(0, domain->find('.'));
    if (label.empty() || label.size() > 8) return std::nullopt;
    e.domain = label;
  } else {
    e.domain = packet_domain;
  }
  return e;
}

// The address of the last line of the text that begins " * Origin: ", in
// its last pair of parentheses.
std::optional<End> origin_line(const std::string& text, const std::string& packet_domain) {
  std::optional<std::string> last;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind(" * Origin: ", 0) == 0) last = line;
    start = end + 1;
  }
  if (!last) return std::nullopt;
  const std::size_t close = last->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  const std::size_t open = last->rfind('(', close);
  if (open == std::string::npos) return std::nullopt;
  return author(last->substr(open + 1, close - open - 1), packet_domain);
}

End message_end(unsigned net, unsigned node, const End& packet, bool intl, unsigned zone,
                std::optional<unsigned> point) {
  End e = packet;
  e.net = net;
  e.node = node;
  if (intl) e.zone = zone;
  if (point)
    e.point = *point;
  else if (intl || net != packet.net || node != packet.node)
    e.point = 0;
  return e;
}

// Not a file whose first line is "3ASCII", and the word at 18 is 2.
bool is_type2(const Bytes& b) {
  const bool type3 = b.size() >= 6 && std::memcmp(b.data(), "3ASCII", 6) == 0 &&
                     (b.size() == 6 || b[6] == '\r' || b[6] == 0);
  return !type3 && b.size() >= 20 && word(b, 18) == 2;
}

Expected decode(const Bytes& b) {
  Expected x;
  if (b.size() < 58) {
    x.status = PS_BAD_PKT_HEADER;
    return x;
  }
  const Header header = decode_header(b);
  x.packet = header.record;
  for (std::size_t at = 58;;) {
    if (at + 2 > b.size()) return x;  // no end marker
    const unsigned type = word(b, at);
    if (type == 0) return x;
    if (type != 2 || at + 34 > b.size()) {
      x.status = PS_BAD_MSG_HEADER;
      return x;
    }
    const std::size_t fixed = at;
    at += 34;
    std::string texts[3];
    const std::size_t widths[3] = {36, 36, 72};
    for (int i = 0; i < 3; ++i) {
      std::size_t nul = at;
      while (nul < b.size() && nul < at + widths[i] && b[nul] != 0) ++nul;
      if (nul == b.size() || nul == at + widths[i]) {
        x.status = PS_BAD_MSG_HEADER;
        return x;
      }
      texts[i] = text_at(b, at, widths[i]);
      at = nul + 1;
    }
    Leading l;
    at = leading_lines(b, at, l);
    std::size_t end = at;
    while (end < b.size() && b[end] != 0) ++end;
    const std::string text(b.begin() + static_cast<std::ptrdiff_t>(at),
                           b.begin() + static_cast<std::ptrdiff_t>(end));
    // A text that is nothing at the end of the file is no message.
    if (end == b.size() && end == at) return x;
    at = end == b.size() ? end : end + 1;

    const End record_orig = message_end(word(b, fixed + 6), word(b, fixed + 2), header.orig, l.intl,
                                        l.orig_zone, l.fmpt);
    End orig = record_orig;
    // Conference mail: the author's address, from the last Origin line of a
    // text that ends within 64 KiB, else from the MSGID's first word.
    if (!l.area.empty()) {
      std::optional<End> named;
      if (end < b.size() && end - at < 65536) named = origin_line(text, header.orig.domain);
      if (!named && !l.id.empty())
        named = author(l.id.substr(0, l.id.find(' ')), header.orig.domain);
      if (named) orig = *named;
    }
    const End dest = message_end(word(b, fixed + 8), word(b, fixed + 4), header.dest, l.intl,
                                 l.dest_zone, l.topt);
    const std::string date = text_at(b, fixed + 14, 20);
    const char* converted = pkt_date2_to_date3(date.c_str());
    std::string digits = converted != nullptr ? converted : "";
    // The seconds of a date that ends hh:mm:ss (blanks behind it allowed).
    const std::string trimmed = date.substr(0, date.find_last_not_of(' ') + 1);
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t n = trimmed.size();
    if (digits.size() == 14 && n >= 8 && trimmed[n - 3] == ':' && trimmed[n - 6] == ':' &&
        is_digit(trimmed[n - 5]) && is_digit(trimmed[n - 4]) && is_digit(trimmed[n - 2]) &&
        is_digit(trimmed[n - 1]) && trimmed[n - 2] <= '5')
      digits.replace(12, 2, trimmed.substr(n - 2));
    // Conference mail has no addressee's address: its To text is the name.
    const bool conference = !l.area.empty();
    const std::string to_text = conference ? texts[0] : texts[0] + "@" + address(dest);
    x.messages.push_back(
        "\"" + texts[1] + "@" + address(orig) + "\" " + quoted(to_text) + " " + quoted(texts[2]) +
        " " + quoted(date) + " " + (converted != nullptr ? digits : "-") + " \"" + texts[1] +
        "\"@" + address(orig) + " \"" + texts[0] + "\"@" + (conference ? "-" : address(dest)) +
        " " + address(record_orig) + " " + address(dest) + " " + quoted(l.area) + " " +
        quoted(l.id) + " " + quoted(l.ref) + l.lines + " attr " +
        std::to_string(word(b, fixed + 10)) + " text " + text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes = fuzz::expanded(data, size);
  const std::string packet = fuzz::scratch_directory().write("packet.pkt", fuzz::as_text(bytes));

  const int open_before = open_descriptors();
  Received received;
  PacketStatus status = PS_OK;
  PacketDiagnostics silent;
  const std::int32_t count = pkt_process_with(HOOKS, &received, packet.c_str(), &status, silent,
                                              PacketFormats::type3_and_type2);
  // pkt_process closes the packet on every path.
  FUZZ_CHECK_EQUAL(open_descriptors(), open_before);
  // Other files are the type 3 reader's, which the packet targets check.
  if (!is_type2(bytes)) return 0;

  const Expected expected = decode(bytes);
  FUZZ_CHECK_EQUAL(status, expected.status);
  FUZZ_CHECK(received.packet.has_value() == expected.packet.has_value());
  if (expected.packet) FUZZ_CHECK_EQUAL(*received.packet, *expected.packet);
  FUZZ_CHECK_EQUAL(static_cast<std::size_t>(count), expected.messages.size());
  FUZZ_CHECK_EQUAL(received.messages.size(), expected.messages.size());
  for (std::size_t i = 0; i < expected.messages.size(); ++i)
    fuzz::expect_same_bytes("message", received.messages[i], expected.messages[i], __FILE__,
                            __LINE__);
  return 0;
}
