// Node addresses of the form [user@]Domain#Zone:Net/Node[.Point].
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

inline constexpr int DOMAIN_SIZE = 9;  // 8 characters and a NUL

struct NodeAddress {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;
  char domain[DOMAIN_SIZE];

  // Equal when every number and all DOMAIN_SIZE bytes of the domain are.
  bool operator==(const NodeAddress&) const = default;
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
// follows (a std::string's, say).
std::int16_t pkt_parse_address_part(const char* text, std::size_t length,
                                    NodeAddress* address) noexcept;

// The numbers of an address, in the order of its text.
enum class AddressPart : std::uint8_t { ZONE, NET, NODE, POINT };

// A number of an address text as it is written and as its record stores it.
struct AddressNumber {
  AddressPart part;
  std::string_view written;  // its sign and digits, without the blanks in front
  std::uint16_t stored;      // the record's value: modulo 65536, "-" negating
  bool out_of_range;         // written outside 0 to 65535, so stored otherwise
};

// Reads the number at `text` by the rule of the address numbers (blanks, a
// sign, digits; none gives 0). Its part is left as ZONE.
AddressNumber pkt_read_address_number(const char* text) noexcept;

// The numbers of `text` (nullptr for absent) that pkt_parse_address reads
// and that lie outside 0 to 65535, so that the record holds another value:
// written into `wrapped` in the order of the text, and counted. A text that
// is not an address may give some as well: the numbers read before it
// failed.
int pkt_find_wrapped_numbers(const char* text, std::span<AddressNumber, 4> wrapped) noexcept;

// As pkt_find_wrapped_numbers for the address part of a text, the part that
// pkt_after_at yields and pkt_parse_address_part parses.
int pkt_find_wrapped_numbers_in_part(const char* part,
                                     std::span<AddressNumber, 4> wrapped) noexcept;

// The length of the domain of `text` (nullptr for absent) as it is written,
// up to its first ".", "#" or its end, which pkt_parse_address cuts to
// DOMAIN_SIZE - 1 characters.
std::size_t pkt_domain_length(const char* text) noexcept;
