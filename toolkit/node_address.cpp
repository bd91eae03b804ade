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
// 65536 (minus one gives 65535). Yields the first character behind it. The
// digits mostly come at once and are read here, without a call, modulo 2^32
// as the reader takes them; blanks, a sign or no digit at all are left to
// the reader itself.
inline const char* read_part(const char* text, std::uint16_t* part) noexcept {
  std::uint32_t value = digit_of(*text);
  if (value > 9) {
    const char* stop = nullptr;
    *part = static_cast<std::uint16_t>(pkt_read_number(text, nullptr, &stop) & 0xFFFFu);
    return stop;
  }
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

}  // namespace

std::int16_t pkt_parse_address(const char* text, NodeAddress* address) noexcept {
  if (address == nullptr) return -1;
  *address = NodeAddress{};
  if (text == nullptr || *text == '\0') return -1;

  // A user name before the first "@" is not part of the address.
  const char* p = pkt_after_at(text);

  // A dotted domain keeps its first label only; the record is cleared, so
  // nothing of the dropped part is left in the field. The loop is unrolled
  // over the 8 characters a domain may have, which leaves a letter one
  // compare.
  int length = 0;
#pragma GCC unroll 8
  for (; length < DOMAIN_SIZE - 1; ++length) {
    if (ends_domain(p[length])) break;
    address->domain[length] = p[length];
  }
  if (length == 0) return -1;

  // After an over-long or dotted domain, its rest is skipped up to the "#".
  const char* hash = find(p + length, '#');
  if (hash == nullptr) return -1;
  const char* stop = read_part(hash + 1, &address->zone);

  // The separators are searched beyond any junk behind the digits; the
  // blanks, sign and digits read are none of them.
  const char* colon = find(stop, ':');
  if (colon == nullptr) return -1;
  stop = read_part(colon + 1, &address->net);

  const char* slash = find(stop, '/');
  if (slash == nullptr) return -1;
  stop = read_part(slash + 1, &address->node);

  if (const char* dot = find(stop, '.')) read_part(dot + 1, &address->point);

  return address->zone != 0 && address->net != 0 ? 0 : -1;
}
