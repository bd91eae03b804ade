// Parsing of node address texts into NodeAddress records.
#include "node_address.h"

#include <cstring>

#include "number_reader.h"

namespace {

// The digit value of `c`, above 9 for any other character.
std::uint32_t digit_of(char c) noexcept {
  return static_cast<unsigned char>(c) - std::uint32_t{'0'};
}

// Reads a number of an address into *part: the number reader's value modulo
// 65536 (minus one gives 65535). Yields the first character behind it.
const char* read_part(const char* text, std::uint16_t* part) noexcept {
  const char* stop = nullptr;
  *part = static_cast<std::uint16_t>(pkt_read_number(text, nullptr, &stop) & 0xFFFFu);
  return stop;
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

  const int domain_length = copy_domain(text, address->domain);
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
