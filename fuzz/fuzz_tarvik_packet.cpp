// Fuzz target: a whole type 3 packet (the input, its repeat marks expanded)
// converted through tarvik's hooks. The output must be nothing or a complete
// type 2 packet, and byte for byte the packet that the reading and writing
// rules, applied by hand, give.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "address_forms.h"
#include "conversion_context.h"
#include "fuzz_support.h"
#include "node_address.h"
#include "open_descriptors.h"
#include "output_packet.h"
#include "packet_dates.h"
#include "packet_loop.h"
#include "packet_status.h"
#include "reference_reader.h"
#include "stdout_capture.h"
#include "tarvik_hooks.h"
#include "type2_bytes.h"
#include "type2_walk.h"

namespace {

constexpr const char* DESTINATION = "testnet#2:250/20";  // the command line's address
constexpr std::size_t USER_NAME_MAX = 35;
constexpr std::size_t SUBJECT_MAX = 71;

// Fails on an output that is not a complete type 2 packet or has a text
// without the leading lines every text opens with (the AREA line of
// conference mail or the MSGID line); the number of messages in it.
std::int32_t messages_in_output(const std::string& bytes) {
  const Type2Walk walk = walk_type2(bytes);
  if (!walk.error.empty())
    fuzz::fail("output is no type 2 packet: " + walk.error, __FILE__, __LINE__);
  for (const Type2Message& message : walk.messages) {
    const std::string_view text = std::string_view(bytes).substr(message.text);
    if (!text.starts_with("AREA: ") && !text.starts_with("\x01MSGID: "))
      fuzz::fail("a text without its leading lines at " + std::to_string(message.text), __FILE__,
                 __LINE__);
  }
  return static_cast<std::int32_t>(walk.messages.size());
}

// --- the converted packet, worked out by hand -------------------------------

using fuzz::Field;

bool parses(const Field& text, NodeAddress* address) {
  return pkt_parse_either_address(text ? text->c_str() : nullptr, address, nullptr) == 0;
}

// A text that is an address alone in the usual form, "@Domain" and all: its
// first "@" is no user name's.
bool is_address_alone(const std::string& text) {
  const std::size_t at = text.find('@');
  if (at == std::string::npos) return false;
  NodeAddress ignored{};
  const std::string part = text.substr(at + 1);
  return pkt_parse_either_address_part(part.c_str(), part.size(), &ignored, nullptr) != 0 &&
         pkt_parse_usual_address(text.c_str(), text.size(), &ignored, nullptr) == 0;
}

struct Addresses {
  NodeAddress command_line{}, origin{}, destination{};
};

type2::End end_of(const NodeAddress& address) {
  return {address.zone, address.net, address.node, address.point, address.domain};
}

std::string packet_header(const fuzz::ReferencePacketHeader& header, const Addresses& a) {
  return type2::fsc0045_header(end_of(a.origin), end_of(a.destination),
                               header.password.value_or(""));
}

std::string user_name(const Field& text, const char* fallback) {
  if (!text || (*text)[0] == '@' || text->find('@') == std::string::npos || is_address_alone(*text))
    return fallback;
  return text->substr(0, std::min(text->find('@'), USER_NAME_MAX));
}

std::string upper_case(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

bool is_private(const fuzz::ReferenceMessage& message) {
  for (const fuzz::Extension& line : message.extensions)
    if (upper_case(line.name) == "PRIV") return true;
  return false;
}

bool is_address_line(const std::string& name) {
  const std::string upper = upper_case(name);
  return upper == "INTL" || upper == "FMPT" || upper == "TOPT";
}

// "zone:net/node"
std::string intl_address(const NodeAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

// INTL, FMPT and TOPT of netmail, each but where the message has its own.
std::string netmail_lines(const fuzz::ReferenceMessage& message, const NodeAddress& origin,
                          const NodeAddress& destination) {
  bool own_intl = false, own_fmpt = false, own_topt = false;
  for (const fuzz::Extension& line : message.extensions) {
    const std::string upper = upper_case(line.name);
    own_intl = own_intl || upper == "INTL";
    own_fmpt = own_fmpt || upper == "FMPT";
    own_topt = own_topt || upper == "TOPT";
  }
  std::string out;
  if (!own_intl) out += "\x01INTL " + intl_address(destination) + " " + intl_address(origin) + "\r";
  if (!own_fmpt && origin.point != 0) out += "\001FMPT " + std::to_string(origin.point) + "\r";
  if (!own_topt && destination.point != 0)
    out += "\x01TOPT " + std::to_string(destination.point) + "\r";
  return out;
}

bool same_pair(const NodeAddress& a, const NodeAddress& b) {
  return a.net == b.net && a.node == b.node;
}

std::string seen_by_line(const fuzz::ReferenceMessage& message, const Addresses& a) {
  std::vector<NodeAddress> items;
  NodeAddress origin{};
  if (parses(message.from, &origin)) {
    items.push_back(origin);
    if (!same_pair(a.origin, origin)) items.push_back(a.origin);
  } else {
    items.push_back(a.origin);
  }
  NodeAddress destination{};
  if (parses(message.to, &destination)) {
    items.push_back(destination);
    if (!same_pair(a.destination, destination)) items.push_back(a.destination);
    if (!same_pair(a.command_line, a.destination) && !same_pair(a.command_line, destination))
      items.push_back(a.command_line);
  } else {
    items.push_back(a.destination);
    if (!same_pair(a.command_line, a.destination)) items.push_back(a.command_line);
  }
  // With its colon, as tossers know the line.
  std::string line = "\rSEEN-BY:";
  for (const NodeAddress& item : items)
    line += " " + std::to_string(item.net) + "/" + std::to_string(item.node);
  return line + "\r";
}

// A message as written: record, leading lines, text, SEEN-BY line of
// conference mail, the text's NUL.
std::string message_bytes(const fuzz::ReferencePacketHeader& packet,
                          const fuzz::ReferenceMessage& message, const Addresses& a) {
  NodeAddress origin = a.origin;
  NodeAddress destination = a.destination;
  NodeAddress parsed{};
  if (parses(message.from, &parsed)) origin = parsed;
  if (parses(message.to, &parsed)) destination = parsed;
  std::string out =
      type2::record({origin.node, destination.node, origin.net, destination.net,
                     static_cast<std::uint16_t>(is_private(message) ? 1 : 0),
                     std::string(pkt_date3_to_date2(message.date->c_str(), 1)).substr(0, 19),
                     user_name(message.to, "All"), user_name(message.from, "Sysop"),
                     message.subject.value_or("").substr(0, SUBJECT_MAX)});

  const Field& area = packet.area ? packet.area : message.area;
  if (area) out += "AREA: " + *area + "\r";
  const std::string& id = *message.id;
  out += "\x01MSGID: ";
  if (id[0] == ' ') {
    const std::string& from = *message.from;
    const std::size_t at = from.find('@');
    out += at == std::string::npos || is_address_alone(from) ? from : from.substr(at + 1);
  }
  out += id + "\r";
  if (message.ref) out += "\x01REPLY: " + *message.ref + "\r";
  if (!area) out += netmail_lines(message, origin, destination);
  for (const fuzz::Extension& line : message.extensions) {
    const std::string separator = is_address_line(line.name) ? " " : ":";
    out += "\x01" + line.name + (line.value ? separator + *line.value : "") + "\r";
  }

  for (const std::string& chunk : message.chunks) out += chunk;
  if (!out.empty() && out.back() == '\0') out.pop_back();
  if (packet.area || message.area) out += seen_by_line(message, a);
  return out + '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The progress count goes nowhere, for the rest of the process.
  static const StdoutCapture silenced;
  static const std::string output = fuzz::scratch_directory().path() + "/packet.pkt";
  const std::vector<std::uint8_t> input_bytes = fuzz::expanded(data, size);
  const std::string input =
      fuzz::scratch_directory().write("packet.3kt", fuzz::as_text(input_bytes));
  std::remove(output.c_str());

  // As the entry point sets it up for "tarvik <input> <output> testnet#2:250/20".
  PacketProgress progress;
  PacketDiagnostics silent(progress);
  ConversionContext context(silent, progress);
  context.output.name_file(output.c_str());
  FUZZ_CHECK(pkt_parse_address(DESTINATION, &context.dest_addr) == 0);
  context.dest_text = DESTINATION;

  const int open_before = open_descriptors();
  PacketStatus status = PS_OK;
  const std::int32_t count =
      pkt_process_with(TARVIK_HOOKS, &context, input.c_str(), &status, silent);
  context.output.close(silent);
  FUZZ_CHECK_EQUAL(open_descriptors(), open_before);
  FUZZ_CHECK_EQUAL(context.output.failure(), PS_OK);

  // Every message handed over is written, but for a last one refused.
  FUZZ_CHECK(count == progress.messages_delivered);
  const std::int32_t written = status == PS_BAD_PKT_HEADER && count > 0 ? count - 1 : count;
  const std::optional<std::string> got = read_file_if_present(output);
  if (got) FUZZ_CHECK_EQUAL(messages_in_output(*got), written);

  // The same packet read and converted by hand.
  Addresses addresses;
  addresses.command_line = context.dest_addr;
  fuzz::ReferenceHooks hooks;
  hooks.packet_header_refusal = [&](const fuzz::ReferencePacketHeader& header) -> std::int16_t {
    if (!parses(header.from, &addresses.origin)) return PS_BAD_PKT_HEADER;
    addresses.destination = addresses.command_line;
    if (header.to && !parses(header.to, &addresses.destination)) return PS_BAD_PKT_HEADER;
    return PS_OK;
  };
  hooks.message_refusal = [](const fuzz::ReferencePacketHeader& packet,
                             const fuzz::ReferenceMessage& message) -> std::int16_t {
    return !message.to && !message.area && !packet.area ? PS_BAD_PKT_HEADER : PS_OK;
  };
  const fuzz::ReferenceRun expected =
      fuzz::reference_process(input_bytes.data(), input_bytes.size(), hooks);
  FUZZ_CHECK_EQUAL(status, expected.status);
  FUZZ_CHECK_EQUAL(count, expected.count);

  // No output: not touched, also where the header's addresses do not parse.
  if (!expected.header_read || hooks.packet_header_refusal(expected.header) != PS_OK) {
    FUZZ_CHECK(!got);
    return 0;
  }
  FUZZ_CHECK(got.has_value());
  std::string packet = packet_header(expected.header, addresses);
  for (const fuzz::ReferenceMessage& message : expected.messages)
    packet += message_bytes(expected.header, message, addresses);
  packet += expected.messages.empty() ? std::string(3, '\0') : std::string(2, '\0');
  fuzz::expect_same_bytes("output", *got, packet, __FILE__, __LINE__);
  return 0;
}
