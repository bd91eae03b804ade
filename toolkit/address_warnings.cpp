// The warnings about the numbers, domains and missing parts of addresses.
#include "address_warnings.h"

#include <cstddef>
#include <cstdio>

#include "node_address.h"
#include "visible_form.h"

const char* pkt_address_part_name(AddressPart part) noexcept {
  switch (part) {
    case AddressPart::ZONE:
      return "zone";
    case AddressPart::NET:
      return "net";
    case AddressPart::NODE:
      return "node";
    case AddressPart::POINT:
      return "point";
  }
  return "";
}

bool pkt_domain_is_cut(bool domains_written, std::size_t length) noexcept {
  return domains_written && length > DOMAIN_MAX;
}

namespace {

const char* address_name(AddressSource source) noexcept {
  switch (source) {
    case AddressSource::PACKET_FROM:
      return "the packet's From address";
    case AddressSource::PACKET_TO:
      return "the packet's To address";
    case AddressSource::MESSAGE_FROM:
      return "its From address";
    case AddressSource::MESSAGE_TO:
      return "its To address";
  }
  return "";
}

// The field of a text of `source`, as a note names it.
const char* field_of(AddressSource source) noexcept {
  return source == AddressSource::PACKET_FROM || source == AddressSource::MESSAGE_FROM ? "From"
                                                                                       : "To";
}

// A packet's text quoted for a person (pkt_quote_byte), into `out`, which
// has room for QUOTED_BYTE_ROOM bytes per byte of `text` and a NUL.
void quote(std::string_view text, char* out) noexcept {
  for (const char c : text) out += pkt_quote_byte(static_cast<unsigned char>(c), out);
  *out = '\0';
}

// An address as the record and the netmail lines carry it:
// zone:net/node, and .point where there is one.
void format_address(const NodeAddress& address, char (&out)[32]) noexcept {
  const int used = std::snprintf(out, sizeof out, "%u:%u/%u", unsigned{address.zone},
                                 unsigned{address.net}, unsigned{address.node});
  if (address.point != 0)
    std::snprintf(out + used, sizeof out - static_cast<std::size_t>(used), ".%u",
                  unsigned{address.point});
}

// A From or To text that names no user, or no address in either form.
void warn_defaults(PacketDiagnostics& diagnostics, AddressSource source, std::string_view text,
                   bool named, bool parsed, const NodeAddress* instead) noexcept {
  const bool from = source == AddressSource::MESSAGE_FROM;
  const char* field = from ? "From" : "To";
  const char* name = from ? "Sysop" : "All";
  const char* whose = from ? "the packet's origin" : "the packet's destination";
  // A header line holds at most 255 characters.
  char quoted[QUOTED_BYTE_ROOM * 255 + 1];
  quote(text.substr(0, 255), quoted);
  char address[48] = ", the command line's address,";
  if (instead != nullptr) {
    char numbers[32];
    format_address(*instead, numbers);
    std::snprintf(address, sizeof address, " %s", numbers);
  }
  const PacketNote note{PacketNoteKind::party_default, field};
  if (!named && !parsed)
    diagnostics.message_warning(
        note,
        "its %s text \"%s\" names no user and is not an address: %s and %s%s are written "
        "instead",
        field, quoted, name, whose, address);
  else if (!named)
    diagnostics.message_warning(note, "its %s text \"%s\" names no user: %s is written instead",
                                field, quoted, name);
  else
    diagnostics.message_warning(note,
                                "its %s text \"%s\" is not an address: %s%s is written instead",
                                field, quoted, whose, address);
}

}  // namespace

bool pkt_parse_header_address(const Text& text, NodeAddress* address,
                              AddressFindings* findings) noexcept {
  return text && pkt_parse_either_address(text->c_str(), address, findings) == 0;
}

void pkt_refuse_header_address(PacketDiagnostics& diagnostics, AddressSource source) noexcept {
  diagnostics.failure_at({PacketNoteKind::header_address, field_of(source)}, 0, 0,
                         "bad packet header: its %s line is not an address", field_of(source));
}

void pkt_warn_address(PacketDiagnostics& diagnostics, AddressSource source,
                      const AddressFindings& findings, bool domains_written) noexcept {
  const bool of_message =
      source == AddressSource::MESSAGE_FROM || source == AddressSource::MESSAGE_TO;
  const PacketNote note{PacketNoteKind::address_number, field_of(source)};
  for (int i = 0; i < findings.wrapped_count; ++i) {
    const AddressNumber& number = findings.wrapped[static_cast<std::size_t>(i)];
    const auto length = static_cast<int>(number.written.size());
    const unsigned stored = number.stored;
    if (of_message)
      diagnostics.message_warning(note, "the %s number %.*s of %s is stored as %u",
                                  pkt_address_part_name(number.part), length, number.written.data(),
                                  address_name(source), stored);
    else
      diagnostics.warning_at(note, 0, 0, "the %s number %.*s of %s is stored as %u",
                             pkt_address_part_name(number.part), length, number.written.data(),
                             address_name(source), stored);
  }
  // A message's domain is written nowhere.
  if (!of_message && pkt_domain_is_cut(domains_written, findings.domain_length))
    diagnostics.warning_at({PacketNoteKind::domain_cut, field_of(source)}, 0, 0,
                           "the domain of %s is cut to %zu characters", address_name(source),
                           DOMAIN_MAX);
}

void pkt_warn_message_address(PacketDiagnostics& diagnostics, AddressSource source,
                              std::string_view text, const AddressedText& split, bool parsed,
                              const NodeAddress* instead) noexcept {
  if (parsed) {
    NodeAddress address{};
    AddressFindings findings{};
    pkt_parse_either_address_part(split.address.data(), split.address.size(), &address, &findings);
    pkt_warn_address(diagnostics, source, findings, false);
  }
  if (split.name.empty() || !parsed)
    warn_defaults(diagnostics, source, text, !split.name.empty(), parsed, instead);
}
