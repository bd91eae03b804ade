// The control lines that tell a netmail's zones and points (FTS-4001): the
// packed message carries only net and node, so without them a reply goes to
// the boss node and mail from another zone seems to come from the packet's.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ascii_rules.h"
#include "node_address.h"
#include "packet_records.h"

// "\x01INTL " and two addresses of "65535:65535/65535" with a blank and a
// CR between them, then "\x01FMPT 65535\r" and "\x01TOPT 65535\r".
inline constexpr std::size_t NETMAIL_LINES_MAX = 6 + 17 + 1 + 17 + 1 + 2 * 12;

// True for the names INTL, FMPT and TOPT, in any letter case.
inline bool is_netmail_address_name(std::string_view name) noexcept {
  // Asked of every additional line: most names are told by their length.
  return name.size() == 4 &&
         (pkt_same_ascii_name(name, "INTL") || pkt_same_ascii_name(name, "FMPT") ||
          pkt_same_ascii_name(name, "TOPT"));
}

// What stands between an additional line's name and its value: the blank of
// FTS-4001 for INTL, FMPT and TOPT (readers take a colon there for the first
// character of the address), a colon for every other name.
inline std::string_view extension_separator(std::string_view name) noexcept {
  return is_netmail_address_name(name) ? std::string_view(" ") : std::string_view(":");
}

// Formats a netmail's own address lines into `buffer`, where the packed
// message gives `origin` and `destination`: INTL always, FMPT for an origin
// that is a point, TOPT for a destination that is one; a line whose name one
// of the message's additional lines (`extensions`) has is left to that line.
// Yields the bytes written.
std::string_view format_netmail_lines(const NodeAddress& origin, const NodeAddress& destination,
                                      const ExtensionLine* extensions,
                                      std::span<char, NETMAIL_LINES_MAX> buffer) noexcept;
