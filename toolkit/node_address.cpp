// Parsing of node address texts into NodeAddress records.
#include "node_address.h"

#include <cstring>

#include "number_reader.h"

namespace {

// A number of an address: the reader's value modulo 65536 (minus one gives
// 65535). *stop receives the first character behind it.
std::uint16_t read_part(const char* text, const char** stop) noexcept {
  return static_cast<std::uint16_t>(pkt_read_number(text, nullptr, stop) & 0xFFFFu);
}

// The first `c` at or behind `p`, or nullptr. The separator mostly follows
// the digits at once, and a number mostly ends the text.
const char* find(const char* p, char c) noexcept {
  if (*p == c) return p;
  return *p == '\0' ? nullptr : std::strchr(p + 1, c);
}

}  // namespace

std::int16_t pkt_parse_address(const char* text, NodeAddress* address) noexcept {
  if (address == nullptr) return -1;
  *address = NodeAddress{};
  if (text == nullptr || *text == '\0') return -1;

  // A user name before the first "@" is not part of the address.
  const char* p = pkt_after_at(text);

  // A dotted domain keeps its first label only; the record is cleared, so
  // nothing of the dropped part is left in the field.
  int length = 0;
  while (length < DOMAIN_SIZE - 1 && p[length] != '\0' && p[length] != '#' && p[length] != '.') {
    address->domain[length] = p[length];
    ++length;
  }
  if (length == 0) return -1;

  // After an over-long or dotted domain, its rest is skipped up to the "#".
  const char* hash = find(p + length, '#');
  if (hash == nullptr) return -1;
  const char* stop = nullptr;
  address->zone = read_part(hash + 1, &stop);

  // The separators are searched beyond any junk behind the digits; the
  // blanks, sign and digits read are none of them.
  const char* colon = find(stop, ':');
  if (colon == nullptr) return -1;
  address->net = read_part(colon + 1, &stop);

  const char* slash = find(stop, '/');
  if (slash == nullptr) return -1;
  address->node = read_part(slash + 1, &stop);

  if (const char* dot = find(stop, '.')) address->point = read_part(dot + 1, nullptr);

  return address->zone != 0 && address->net != 0 ? 0 : -1;
}
