// Node addresses of the form [user@]Domain#Zone:Net/Node[.Point].
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr int DOMAIN_SIZE = 9;  // 8 characters and a NUL

struct NodeAddress {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;
  char domain[DOMAIN_SIZE];
};

// The part of a text behind its first "@", or all of it when it holds none:
// the address of a From or To text that carries a user name.
inline const char* pkt_after_at(const char* text) noexcept {
  const char* at = std::strchr(text, '@');
  return at != nullptr ? at + 1 : text;
}

// Parses `text` (nullptr for absent) into *address (OUT), which is cleared
// first. 0 when the text is a valid address, -1 when it is not.
std::int16_t pkt_parse_address(const char* text, NodeAddress* address) noexcept;

// As pkt_parse_address for the address part of a text, the part that
// pkt_after_at yields: the `length` characters at `text`, which a NUL
// follows (a std::string's, say). The known length lets the domain be read
// at once instead of character by character; the result is the same.
std::int16_t pkt_parse_address_part(const char* text, std::size_t length,
                                    NodeAddress* address) noexcept;
