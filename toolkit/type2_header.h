// The 58-byte header of a type 2 packet in its three layouts: the plain one
// of FTS-0001, type 2.2 of FSC-0045 and type 2+ of FSC-0048, decoded from
// its bytes; and the text of an address that it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "node_address.h"
#include "type2_layout.h"

inline constexpr std::size_t TYPE2_PASSWORD_SIZE = type2_layout::Common::PASSWORD_WIDTH;

enum class Type2Layout { fts0001, fsc0045, fsc0048 };

struct Type2Header {
  Type2Layout layout;
  NodeAddress origin;  // domain empty where the layout has none
  NodeAddress destination;
  std::uint16_t product_code;              // 8 bits but in the type 2+ layout
  char password[TYPE2_PASSWORD_SIZE + 1];  // up to its first NUL
};

// Whether the first bytes of a file (`count` of them) are those of a type 2
// packet: not the line "3ASCII", and the packet type word at offset 18 is 2.
bool pkt_starts_type2(const unsigned char* bytes, std::size_t count) noexcept;

// The layout of a header: 2.2 when the word at 16 is 2; 2+ when the
// capability word at 44 has bit 0 set and equals the byte-swapped copy at
// 40; else the plain layout.
Type2Layout pkt_type2_layout(const unsigned char* header) noexcept;

// Decodes the TYPE2_HEADER_SIZE bytes of a header.
Type2Header pkt_decode_type2_header(const unsigned char* header) noexcept;

// The most characters of an address text, "domain#zone:net/node.point".
inline constexpr std::size_t ADDRESS_TEXT_MAX = DOMAIN_SIZE - 1 + 1 + 4 * 5 + 3;

// Writes the address text of `address` at `out`, which has room for
// ADDRESS_TEXT_MAX characters and a NUL: "domain#" only when the domain is
// not empty, ".point" only when the point is not 0. Yields its length.
std::size_t pkt_format_address(const NodeAddress& address, char* out) noexcept;
