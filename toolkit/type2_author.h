// The author's address of conference mail in a type 2 packet. A node that
// forwards conference mail puts its own net and node into the packed
// record; the author's address stands in the text's Origin line (FTS-0004)
// and in its MSGID (FTS-0009).
#pragma once

#include <optional>
#include <string_view>

#include "node_address.h"

// An address text "zone:net/node", with an optional ".point", an optional
// "domain#" before it or "@domain" behind it (a dotted domain keeps its
// first label), and blanks around it: the address, the domain
// `packet_domain` where the text names none; none for any other text, or a
// domain of more than 8 characters.
std::optional<NodeAddress> pkt_read_author_address(std::string_view text,
                                                   const char* packet_domain) noexcept;

// The address of the last line of `text` (lines end at a CR) that begins
// with " * Origin: ", read as pkt_read_author_address reads the text between
// that line's last ")" and the last "(" before it; none when the text has no
// such line, or that line no such address.
std::optional<NodeAddress> pkt_origin_line_address(std::string_view text,
                                                   const char* packet_domain) noexcept;

// The address of a MSGID value: its text up to the first blank, read as
// pkt_read_author_address reads it.
std::optional<NodeAddress> pkt_msgid_address(std::string_view id,
                                             const char* packet_domain) noexcept;
