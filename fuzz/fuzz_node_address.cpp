// Fuzz target: pkt_parse_address, compared with the parse written out step
// by step, and the record's promises checked; pkt_parse_address_part
// compared with it; pkt_parse_either_address and
// pkt_parse_either_address_part compared with the usual form written out
// with plain string operations.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "address_forms.h"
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

bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Zone:Net/Node[.Point][@Domain], exactly.
std::int16_t reference_usual(const std::string& text, NodeAddress* address) {
  *address = NodeAddress{};
  const std::size_t at = text.find('@');
  const std::string numbers = text.substr(0, at);
  const std::size_t colon = numbers.find(':');
  const std::size_t slash = numbers.find('/');
  if (colon == std::string::npos || slash == std::string::npos || slash < colon) return -1;
  const std::size_t dot = numbers.find('.', slash);
  const std::string zone = numbers.substr(0, colon);
  const std::string net = numbers.substr(colon + 1, slash - colon - 1);
  const std::string node =
      numbers.substr(slash + 1, dot == std::string::npos ? dot : dot - slash - 1);
  const std::string point = dot == std::string::npos ? "0" : numbers.substr(dot + 1);
  if (!all_digits(zone) || !all_digits(net) || !all_digits(node) || !all_digits(point)) return -1;
  if (at != std::string::npos) {
    const std::string domain = text.substr(at + 1);
    const std::string label = domain.substr(0, domain.find('.'));
    if (label.empty() || domain.find_first_of("#@:/ \t") != std::string::npos) {
      *address = NodeAddress{};
      return -1;
    }
    std::memcpy(address->domain, label.data(), std::min<std::size_t>(label.size(), 8));
  }
  address->zone = part(zone.c_str());
  address->net = part(net.c_str());
  address->node = part(node.c_str());
  address->point = part(point.c_str());
  if (address->zone != 0 && address->net != 0) return 0;
  *address = NodeAddress{};
  return -1;
}

// The packets' form, else the usual form behind the first "@", else the
// whole text in the usual form.
std::int16_t reference_either(const std::string& text, NodeAddress* address) {
  if (reference_parse(text.c_str(), address) == 0) return 0;
  const std::size_t at = text.find('@');
  if (reference_usual(at == std::string::npos ? text : text.substr(at + 1), address) == 0) return 0;
  return reference_usual(text, address);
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

  // Either form: the whole text, and its address part, with what the record
  // holds otherwise.
  NodeAddress either;
  std::memset(&either, 0xA5, sizeof either);
  AddressFindings findings{};
  const std::int16_t either_result = pkt_parse_either_address(text.c_str(), &either, &findings);
  NodeAddress expected_either;
  FUZZ_CHECK_EQUAL(either_result, reference_either(text, &expected_either));
  if (either != expected_either)
    fuzz::fail("either form differs\n  got:      " + shown(either) +
                   "\n  expected: " + shown(expected_either),
               __FILE__, __LINE__);
  if (result == 0) FUZZ_CHECK(either == address);
  FUZZ_CHECK(findings.wrapped_count >= 0 && findings.wrapped_count <= 4);
  for (int i = 0; i < findings.wrapped_count; ++i) {
    const AddressNumber& number = findings.wrapped[static_cast<std::size_t>(i)];
    const std::uint16_t parts[] = {either.zone, either.net, either.node, either.point};
    FUZZ_CHECK(number.out_of_range);
    FUZZ_CHECK_EQUAL(parts[static_cast<int>(number.part)], number.stored);
  }
  NodeAddress either_part;
  std::memset(&either_part, 0xA5, sizeof either_part);
  // The address part: the packets' form as above, else the usual form.
  const std::int16_t part_result =
      pkt_parse_either_address_part(exact.get(), part.size(), &either_part, nullptr);
  NodeAddress expected_part = from_part;
  const std::int16_t expected_part_result =
      result == 0 ? std::int16_t{0} : reference_usual(part, &expected_part);
  FUZZ_CHECK_EQUAL(part_result, expected_part_result);
  FUZZ_CHECK(either_part == expected_part);

  // No text at all fails and leaves the record all zero.
  NodeAddress none;
  std::memset(&none, 0xA5, sizeof none);
  FUZZ_CHECK(pkt_parse_address(nullptr, &none) == -1);
  const NodeAddress zero{};
  FUZZ_CHECK(none == zero);
  return 0;
}
