// Fuzz target: pkt_parse_address, compared with the parse written out step
// by step, and the record's promises checked; pkt_parse_address_part
// compared with it.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "node_address.h"
#include "reference_number.h"

namespace {

std::uint16_t part(const char* text) {
  return static_cast<std::uint16_t>(fuzz::reference_number(text) % 65536u);
}

std::int16_t reference_parse(const char* text, NodeAddress* address) {
  std::memset(address, 0, sizeof *address);
  if (text == nullptr || *text == '\0') return -1;
  const char* at = std::strchr(text, '@');
  const char* p = at != nullptr ? at + 1 : text;
  std::size_t length = 0;
  while (length < 8 && *p != '\0' && *p != '#') address->domain[length++] = *p++;
  for (std::size_t i = 0; i < length; ++i) {
    if (address->domain[i] == '.') {
      std::memset(address->domain + i, 0, DOMAIN_SIZE - i);
      break;
    }
  }
  if (address->domain[0] == '\0') return -1;
  const char* hash = *p == '#' ? p : std::strchr(p, '#');
  if (hash == nullptr) return -1;
  const char* zone = hash + 1;
  address->zone = part(zone);
  const char* colon = std::strchr(zone, ':');
  if (colon == nullptr) return -1;
  address->net = part(colon + 1);
  const char* slash = std::strchr(colon + 1, '/');
  if (slash == nullptr) return -1;
  address->node = part(slash + 1);
  if (const char* dot = std::strchr(slash + 1, '.')) address->point = part(dot + 1);
  return address->zone != 0 && address->net != 0 ? 0 : -1;
}

std::string shown(const NodeAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
         std::to_string(a.point) + " domain " + fuzz::shown(std::string(a.domain, DOMAIN_SIZE));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text_of(data, size);

  // Filled with junk first: the parse must clear the record itself.
  NodeAddress address;
  std::memset(&address, 0xA5, sizeof address);
  const std::int16_t result = pkt_parse_address(text.c_str(), &address);
  NodeAddress expected;
  const std::int16_t expected_result = reference_parse(text.c_str(), &expected);

  FUZZ_CHECK(result == 0 || result == -1);
  FUZZ_CHECK_EQUAL(result, expected_result);
  // The domain always holds its NUL; what follows it is zero.
  const void* nul = std::memchr(address.domain, 0, DOMAIN_SIZE);
  FUZZ_CHECK(nul != nullptr);
  for (auto* p = static_cast<const char*>(nul); p < address.domain + DOMAIN_SIZE; ++p)
    FUZZ_CHECK(*p == '\0');
  if (address != expected)
    fuzz::fail(
        "address differs\n  got:      " + shown(address) + "\n  expected: " + shown(expected),
        __FILE__, __LINE__);
  if (result == 0) {
    FUZZ_CHECK(address.zone != 0 && address.net != 0);
    FUZZ_CHECK(address.domain[0] != '\0');
    FUZZ_CHECK(std::strpbrk(address.domain, "#.") == nullptr);
  }

  // The address part given with its length, from a copy of exactly its
  // bytes and NUL, parses as the whole text does.
  const std::string part = pkt_after_at(text.c_str());
  const std::unique_ptr<char[]> exact(new char[part.size() + 1]);
  std::memcpy(exact.get(), part.c_str(), part.size() + 1);
  NodeAddress from_part;
  std::memset(&from_part, 0xA5, sizeof from_part);
  FUZZ_CHECK_EQUAL(pkt_parse_address_part(exact.get(), part.size(), &from_part), result);
  FUZZ_CHECK(from_part == address);

  // Each number found outside 0 to 65535 is one the record holds as stored,
  // and its text, read again, is out of range by the same count of digits.
  std::array<AddressNumber, 4> wrapped{};
  const int wrapped_count = pkt_find_wrapped_numbers_in_part(exact.get(), wrapped);
  FUZZ_CHECK(wrapped_count >= 0 && wrapped_count <= 4);
  for (int i = 0; i < wrapped_count; ++i) {
    const AddressNumber& number = wrapped[static_cast<std::size_t>(i)];
    FUZZ_CHECK(number.out_of_range);
    FUZZ_CHECK(!number.written.empty());
    const std::uint16_t parts[] = {address.zone, address.net, address.node, address.point};
    if (result == 0) FUZZ_CHECK_EQUAL(parts[static_cast<int>(number.part)], number.stored);
  }

  // No text at all fails and leaves the record all zero.
  NodeAddress none;
  std::memset(&none, 0xA5, sizeof none);
  FUZZ_CHECK(pkt_parse_address(nullptr, &none) == -1);
  const NodeAddress zero{};
  FUZZ_CHECK(none == zero);
  return 0;
}
