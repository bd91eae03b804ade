// The warnings of a conversion into a type 2 packet about addresses whose
// record holds other than their text says: numbers outside 0 to 65535,
// which the record keeps modulo 65536, domains longer than the 8
// characters of the 2.2 header's fields, and a message's From or To text
// that names no user or no address, for which the record takes a default
// name or the packet's address.
#pragma once

#include <cstddef>
#include <string_view>

#include "address_forms.h"
#include "addressed_text.h"
#include "node_address.h"
#include "packet_diagnostics.h"
#include "packet_records.h"

// The most characters of a domain that the 2.2 header's fields hold.
inline constexpr std::size_t DOMAIN_MAX = DOMAIN_SIZE - 1;

// The name of an address's part as the warnings give it: "zone", "net",
// "node" or "point".
const char* pkt_address_part_name(AddressPart part) noexcept;

// Whether a domain of `length` characters is cut, where `domains_written`
// (only the 2.2 header holds a domain).
bool pkt_domain_is_cut(bool domains_written, std::size_t length) noexcept;

// Where an address text comes from, for the warnings' wording.
enum class AddressSource {
  PACKET_FROM,  // the packet header's From and To lines
  PACKET_TO,
  MESSAGE_FROM,  // a message's From and To lines
  MESSAGE_TO,
};

// A packet header's From or To text read in either form, as a conversion
// reads it. False where neither form reads it, an absent text too.
bool pkt_parse_header_address(const Text& text, NodeAddress* address,
                              AddressFindings* findings) noexcept;

// Reports the refusal of a packet header whose From or To line (`source`)
// is no address.
void pkt_refuse_header_address(PacketDiagnostics& diagnostics, AddressSource source) noexcept;

// One warning for each number of the address parsed from a text of
// `source` that its record holds otherwise, as its parse's `findings` tell,
// and, for the packet header's lines where `domains_written` (only the 2.2
// header holds a domain), one where its domain is cut in the header.
void pkt_warn_address(PacketDiagnostics& diagnostics, AddressSource source,
                      const AddressFindings& findings, bool domains_written) noexcept;

// The warnings about a message's From or To `text`, split at its first "@"
// into `split`, whose address part `parsed` or not: its numbers outside
// their range, or, where it names no user or no address, the default name
// and the packet's address `instead` that the record holds; where `instead`
// is nullptr (a packet without To, whose destination the converter's
// command line gives), that address is named as the command line's.
void pkt_warn_message_address(PacketDiagnostics& diagnostics, AddressSource source,
                              std::string_view text, const AddressedText& split, bool parsed,
                              const NodeAddress* instead) noexcept;
