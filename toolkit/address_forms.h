// Node addresses in either of their written forms: the form of the type 3
// packets' texts, [user@]Domain#Zone:Net/Node[.Point], as pkt_parse_address
// reads it, and the form sysops write, [user@]Zone:Net/Node[.Point][@Domain].
// The first is tried first, so that every text it reads means what it
// meant. One rule for every address text: the command line's, and the From
// and To lines of packet and message headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "node_address.h"

// What the record of an address holds otherwise than its text says.
struct AddressFindings {
  std::array<AddressNumber, 4> wrapped;  // the numbers outside 0 to 65535, in the text's order
  int wrapped_count;
  std::size_t domain_length;  // the domain's characters as written, of its first label
};

// Parses the `length` characters at `text` as exactly
// Zone:Net/Node[.Point][@Domain]: decimal digits alone for the numbers (no
// blank, no sign), zone and net nonzero, each number kept modulo 65536;
// behind the "@" a domain that holds none of "#@:/", blank or tab, whose
// first label (up to a ".") is not empty and is kept, cut to DOMAIN_SIZE - 1
// characters. Nothing else may stand in the text. Without "@Domain" the
// domain is empty. 0, or -1 with *address cleared. *findings (may be
// nullptr) gets what the record holds otherwise, cleared on a failure.
std::int16_t pkt_parse_usual_address(const char* text, std::size_t length, NodeAddress* address,
                                     AddressFindings* findings) noexcept;

// The address part of a From or To text, the part behind the user name's
// first "@" (all of the text where it holds none), as pkt_after_at yields
// it: the `length` characters at `part`, which a NUL follows. Read as
// pkt_parse_address_part reads it, else as pkt_parse_usual_address does.
// 0, or -1 with *address and *findings cleared.
std::int16_t pkt_parse_either_address_part(const char* part, std::size_t length,
                                           NodeAddress* address,
                                           AddressFindings* findings) noexcept;

// An address text: a From or To line of a packet, or the command line's
// address. Its address part (behind a user name's first "@") read by
// pkt_parse_either_address_part; else, where the text holds an "@", the
// whole text in the usual form, whose "@" comes before its domain: such a
// text is an address alone and names no user. The two never both read a
// text, since a domain holds no ":". 0, or -1 with *address and *findings
// cleared; nullptr for the text fails.
std::int16_t pkt_parse_either_address(const char* text, NodeAddress* address,
                                      AddressFindings* findings) noexcept;
