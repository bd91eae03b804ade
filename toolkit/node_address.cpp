// Parsing of node address texts into NodeAddress records.
#include "node_address.h"

#include <cstddef>
#include <cstring>

#include "number_reader.h"

namespace {

// A number of an address: the reader's value modulo 65536 (minus one gives
// 65535).
std::uint16_t read_part(const char* text) noexcept {
  return static_cast<std::uint16_t>(pkt_read_number(text, nullptr, nullptr) & 0xFFFFu);
}

}  // namespace

std::int16_t pkt_parse_address(const char* text, NodeAddress* address) noexcept {
  if (address == nullptr) return -1;
  *address = NodeAddress{};
  if (text == nullptr || *text == '\0') return -1;

  // A user name before the first "@" is not part of the address.
  const char* at = std::strchr(text, '@');
  const char* p = at != nullptr ? at + 1 : text;

  int length = 0;
  while (length < DOMAIN_SIZE - 1 && *p != '\0' && *p != '#') address->domain[length++] = *p++;
  address->domain[length] = '\0';
  // A dotted domain keeps its first label only. The dropped part is zeroed
  // too, so that a copy of the whole field carries nothing of it.
  if (char* dot = std::strchr(address->domain, '.')) {
    std::memset(dot, 0, static_cast<std::size_t>(address->domain + DOMAIN_SIZE - dot));
  }
  if (address->domain[0] == '\0') return -1;

  // After an over-long domain, its rest is skipped up to the "#".
  const char* hash = *p == '#' ? p : std::strchr(p, '#');
  if (hash == nullptr) return -1;
  const char* zone = hash + 1;
  address->zone = read_part(zone);

  // The separators are searched beyond any junk behind the digits.
  const char* colon = std::strchr(zone, ':');
  if (colon == nullptr) return -1;
  const char* net = colon + 1;
  address->net = read_part(net);

  const char* slash = std::strchr(net, '/');
  if (slash == nullptr) return -1;
  const char* node = slash + 1;
  address->node = read_part(node);

  if (const char* dot = std::strchr(node, '.')) address->point = read_part(dot + 1);

  return address->zone != 0 && address->net != 0 ? 0 : -1;
}
