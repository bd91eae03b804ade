// The destination address of tarvik's command line: the form of the
// packets' texts, Domain#Zone:Net/Node.Point, or the form sysops write,
// Zone:Net/Node, Zone:Net/Node.Point, each with an optional "@Domain".
#pragma once

#include <array>
#include <cstddef>

#include "node_address.h"

// What the record of an address holds otherwise than its text says.
struct AddressFindings {
  std::array<AddressNumber, 4> wrapped;  // the numbers outside 0 to 65535
  int wrapped_count;
  std::size_t domain_length;  // the domain's characters as written, of its first label
};

// Parses `text` into *address as pkt_parse_address does; where that finds
// no address, the sysops' form is tried: decimal digits for the numbers,
// nothing else in the text, and a domain only where "@" gives one (else the
// domain is empty). True for an address. *findings (may be nullptr) gets
// what the record holds otherwise.
bool parse_command_line_address(const char* text, NodeAddress* address,
                                AddressFindings* findings) noexcept;
