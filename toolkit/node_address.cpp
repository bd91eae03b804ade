// Parsing of node address texts into NodeAddress records.
#include "node_address.h"

#include <bit>
#include <cstring>

#include "number_reader.h"

namespace {

// The digit value of `c`, above 9 for any other character.
std::uint32_t digit_of(char c) noexcept {
  return static_cast<unsigned char>(c) - std::uint32_t{'0'};
}

// Reads a number of an address into *part: the number reader's value modulo
// 65536 (minus one gives 65535). Yields the first character behind it. The
// digits mostly come at once and are read here, without a call, modulo 2^32
// as the reader takes them; blanks, a sign or no digit at all are left to
// the reader itself.
// The number reader's part of read_part, out of line: the common path then
// needs no room on the stack.
[[gnu::noinline]] const char* read_part_by_reader(const char* text, std::uint16_t* part) noexcept {
  const char* stop = nullptr;
  *part = static_cast<std::uint16_t>(pkt_read_number(text, nullptr, &stop) & 0xFFFFu);
  return stop;
}

inline const char* read_part(const char* text, std::uint16_t* part) noexcept {
  std::uint32_t value = digit_of(*text);
  if (value > 9) return read_part_by_reader(text, part);
  const char* p = text + 1;
  for (std::uint32_t digit = 0; (digit = digit_of(*p)) <= 9; ++p) value = value * 10u + digit;
  *part = static_cast<std::uint16_t>(value & 0xFFFFu);
  return p;
}

// The first `c` at or behind `p`, or nullptr. The separator mostly follows
// the digits at once, and a number mostly ends the text.
const char* find(const char* p, char c) noexcept {
  if (*p == c) return p;
  return *p == '\0' ? nullptr : std::strchr(p + 1, c);
}

bool ends_domain(char c) noexcept { return c == '\0' || c == '#' || c == '.'; }

// A dotted domain keeps its first label only; the record is cleared, so
// nothing of the dropped part is left in the field. Copies the domain at `p`
// and yields its length. The loop is unrolled over the 8 characters a domain
// may have, which leaves a letter one compare.
int copy_domain(const char* p, char* domain) noexcept {
  int length = 0;
#pragma GCC unroll 8
  for (; length < DOMAIN_SIZE - 1; ++length) {
    if (ends_domain(p[length])) break;
    domain[length] = p[length];
  }
  return length;
}

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101u;

// The 8 characters at `p` in one number, the first in its lowest byte, so
// that the byte arithmetic below does not depend on the machine's byte
// order; one plain load where the machine keeps its numbers so.
std::uint64_t load_eight(const char* p) noexcept {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    for (int i = 0; i < 8; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}

// The top bit of each byte of `word` that is 0. Only the lowest one set is
// sure to be right: the borrow out of a 0 byte may mark the bytes above it,
// but no byte below the first 0 borrows.
std::uint64_t zero_bytes(std::uint64_t word) noexcept {
  return (word - EVERY_BYTE) & ~word & (0x80 * EVERY_BYTE);
}

// As copy_domain, for the 8 characters at `p` read at once: the first NUL,
// "#" or "." among them ends the domain.
//
// The three end a domain below "/", where a letter or digit never stands:
// the first byte below it, mostly the "#", is looked at alone, and only
// where it is some other one are the three looked for one by one.
int copy_domain_at_once(const char* p, char* domain) noexcept {
  constexpr std::uint64_t ENDS =
      std::uint64_t{1} << '\0' | std::uint64_t{1} << '#' | std::uint64_t{1} << '.';
  const std::uint64_t word = load_eight(p);
  const std::uint64_t below = (word - '/' * EVERY_BYTE) & ~word & (0x80 * EVERY_BYTE);
  std::uint64_t stops = below;
  if (below != 0) {
    const int first = std::countr_zero(below) / 8;
    if ((ENDS >> (word >> (8 * first) & 0xFFu) & 1u) == 0)
      stops = zero_bytes(word) | zero_bytes(word ^ ('#' * EVERY_BYTE)) |
              zero_bytes(word ^ ('.' * EVERY_BYTE));
  }
  const int length = stops == 0 ? DOMAIN_SIZE - 1 : std::countr_zero(stops) / 8;
  // The bytes behind the domain are kept at 0.
  const std::uint64_t kept = stops == 0 ? word : word & ((std::uint64_t{1} << (8 * length)) - 1);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(domain, &kept, sizeof kept);
  } else {
    for (int i = 0; i < 8; ++i) domain[i] = static_cast<char>(kept >> (8 * i));
  }
  return length;
}

// The rest of the parse, from the first character behind the domain on.
// Each number's first character (a blank, sign or digit) is handed to
// `on_number` with the part it is read into, before it is read.
template <typename OnNumber>
[[gnu::always_inline]] inline std::int16_t read_behind_domain(const char* rest,
                                                              NodeAddress* address,
                                                              OnNumber on_number) noexcept {
  // After an over-long or dotted domain, its rest is skipped up to the "#".
  const char* hash = find(rest, '#');
  if (hash == nullptr) return -1;
  on_number(AddressPart::ZONE, hash + 1);
  const char* stop = read_part(hash + 1, &address->zone);

  // The separators are searched beyond any junk behind the digits; the
  // blanks, sign and digits read are none of them.
  const char* colon = find(stop, ':');
  if (colon == nullptr) return -1;
  on_number(AddressPart::NET, colon + 1);
  stop = read_part(colon + 1, &address->net);

  const char* slash = find(stop, '/');
  if (slash == nullptr) return -1;
  on_number(AddressPart::NODE, slash + 1);
  stop = read_part(slash + 1, &address->node);

  if (const char* dot = find(stop, '.')) {
    on_number(AddressPart::POINT, dot + 1);
    read_part(dot + 1, &address->point);
  }

  return address->zone != 0 && address->net != 0 ? 0 : -1;
}

std::int16_t parse_behind_domain(const char* rest, NodeAddress* address) noexcept {
  return read_behind_domain(rest, address, [](AddressPart, const char*) {});
}

}  // namespace

std::int16_t pkt_parse_address(const char* text, NodeAddress* address) noexcept {
  if (address == nullptr) return -1;
  *address = NodeAddress{};
  if (text == nullptr || *text == '\0') return -1;

  // A user name before the first "@" is not part of the address.
  const char* p = pkt_after_at(text);
  const int length = copy_domain(p, address->domain);
  if (length == 0) return -1;
  return parse_behind_domain(p + length, address);
}

std::int16_t pkt_parse_address_part(const char* text, std::size_t length,
                                    NodeAddress* address) noexcept {
  if (address == nullptr) return -1;
  *address = NodeAddress{};
  if (text == nullptr || length == 0) return -1;

  // The NUL behind the text may be the 8th character read at once.
  const int domain_length = length >= DOMAIN_SIZE - 2 ? copy_domain_at_once(text, address->domain)
                                                      : copy_domain(text, address->domain);
  if (domain_length == 0) return -1;
  return parse_behind_domain(text + domain_length, address);
}

AddressNumber pkt_read_address_number(const char* text) noexcept {
  AddressNumber number{};
  const char* stop = nullptr;
  number.stored = static_cast<std::uint16_t>(pkt_read_number(text, nullptr, &stop) & 0xFFFFu);
  // What was read, less the blanks in front of it; the value of at most five
  // digits, leading zeros aside, is exact.
  const char* start = text;
  while (start < stop && (*start == ' ' || *start == '\t')) ++start;
  number.written = std::string_view(start, static_cast<std::size_t>(stop - start));
  const char* digits = start < stop && (*start == '+' || *start == '-') ? start + 1 : start;
  while (digits < stop && *digits == '0') ++digits;
  std::uint32_t value = 0;
  for (const char* p = digits; p < stop && p - digits <= 5; ++p) value = value * 10u + digit_of(*p);
  const bool negative = start < stop && *start == '-';
  number.out_of_range = stop - digits > 5 || value > 0xFFFFu || (negative && value != 0);
  return number;
}

int pkt_find_wrapped_numbers(const char* text, std::span<AddressNumber, 4> wrapped) noexcept {
  return text == nullptr ? 0 : pkt_find_wrapped_numbers_in_part(pkt_after_at(text), wrapped);
}

int pkt_find_wrapped_numbers_in_part(const char* part,
                                     std::span<AddressNumber, 4> wrapped) noexcept {
  int count = 0;
  NodeAddress ignored{};
  read_behind_domain(part, &ignored, [&](AddressPart number_part, const char* at) {
    // Mostly four digits at most stand there, in range without a doubt.
    const char* digits_end = at;
    while (digit_of(*digits_end) <= 9) ++digits_end;
    if (digits_end != at && digits_end - at < 5) return;
    AddressNumber number = pkt_read_address_number(at);
    if (!number.out_of_range) return;
    number.part = number_part;
    wrapped[static_cast<std::size_t>(count++)] = number;
  });
  return count;
}

std::size_t pkt_domain_length(const char* text) noexcept {
  if (text == nullptr) return 0;
  const char* p = pkt_after_at(text);
  std::size_t length = 0;
  while (!ends_domain(p[length])) ++length;
  return length;
}
