// Node addresses in either written form.
#include "address_forms.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads the decimal digits at *p, up to `end`, into *value and moves *p
// behind them; a number outside 0 to 65535 is kept in `findings`. False
// where no digit stands at *p.
bool read_digits(const char** p, const char* end, AddressPart part, std::uint16_t* value,
                 AddressFindings& findings) noexcept {
  const char* const start = *p;
  const char* digits = start;
  while (digits != end && is_digit(*digits)) ++digits;
  if (digits == start) return false;
  // Modulo 65536 as the packets' form keeps them; more than five digits
  // behind the leading zeros, or a value above 65535, are out of range.
  std::uint32_t stored = 0;
  std::uint32_t value_read = 0;
  const char* significant = start;
  while (significant + 1 < digits && *significant == '0') ++significant;
  for (const char* d = start; d != digits; ++d) {
    const auto digit = static_cast<std::uint32_t>(*d - '0');
    stored = (stored * 10u + digit) & 0xFFFFu;
    if (d - significant < 6) value_read = value_read * 10u + digit;
  }
  *value = static_cast<std::uint16_t>(stored);
  *p = digits;
  if (digits - significant > 5 || value_read > 0xFFFFu) {
    const std::string_view written(start, static_cast<std::size_t>(digits - start));
    findings.wrapped[static_cast<std::size_t>(findings.wrapped_count++)] =
        AddressNumber{part, written, *value, true};
  }
  return true;
}

// The domain behind the usual form's "@", the `length` characters at
// `domain`: its first label, cut to the record's field.
bool read_domain(const char* domain, std::size_t length, NodeAddress* address,
                 AddressFindings& findings) noexcept {
  const std::string_view text(domain, length);
  if (text.find_first_of("#@:/ \t") != std::string_view::npos) return false;
  const std::size_t label = std::min(text.find('.'), length);
  if (label == 0) return false;
  findings.domain_length = label;
  std::memcpy(address->domain, domain, std::min(label, std::size_t{DOMAIN_SIZE - 1}));
  return true;
}

bool parse_usual(const char* text, std::size_t length, NodeAddress* address,
                 AddressFindings& findings) noexcept {
  const char* const end = text + length;
  const char* p = text;
  if (!read_digits(&p, end, AddressPart::ZONE, &address->zone, findings) || p == end ||
      *p++ != ':' || !read_digits(&p, end, AddressPart::NET, &address->net, findings) || p == end ||
      *p++ != '/' || !read_digits(&p, end, AddressPart::NODE, &address->node, findings))
    return false;
  if (p != end && *p == '.') {
    ++p;
    if (!read_digits(&p, end, AddressPart::POINT, &address->point, findings)) return false;
  }
  if (p != end && *p == '@') {
    ++p;
    if (!read_domain(p, static_cast<std::size_t>(end - p), address, findings)) return false;
    p = end;
  }
  return p == end && address->zone != 0 && address->net != 0;
}

// What the packets' form read: the numbers outside their range and the
// domain's length as written (up to its first "." or "#").
void find_in_packet_form(const char* part, AddressFindings& findings) noexcept {
  findings.wrapped_count = pkt_find_wrapped_numbers_in_part(part, findings.wrapped);
  findings.domain_length = std::strcspn(part, ".#");
}

// The result of a parse in neither form.
std::int16_t fail(NodeAddress* address, AddressFindings* findings) noexcept {
  *address = NodeAddress{};
  if (findings != nullptr) *findings = AddressFindings{};
  return -1;
}

}  // namespace

std::int16_t pkt_parse_usual_address(const char* text, std::size_t length, NodeAddress* address,
                                     AddressFindings* findings) noexcept {
  if (address == nullptr) return -1;
  *address = NodeAddress{};
  AddressFindings found{};
  if (text == nullptr || !parse_usual(text, length, address, found)) return fail(address, findings);
  if (findings != nullptr) *findings = found;
  return 0;
}

std::int16_t pkt_parse_either_address_part(const char* part, std::size_t length,
                                           NodeAddress* address,
                                           AddressFindings* findings) noexcept {
  if (address == nullptr) return -1;
  if (pkt_parse_address_part(part, length, address) == 0) {
    if (findings != nullptr) find_in_packet_form(part, *findings);
    return 0;
  }
  return pkt_parse_usual_address(part, length, address, findings);
}

std::int16_t pkt_parse_either_address(const char* text, NodeAddress* address,
                                      AddressFindings* findings) noexcept {
  if (address == nullptr) return -1;
  if (text == nullptr) return fail(address, findings);
  const char* part = pkt_after_at(text);
  const std::size_t part_length = std::strlen(part);
  if (pkt_parse_either_address_part(part, part_length, address, findings) == 0) return 0;
  if (part == text) return -1;
  return pkt_parse_usual_address(text, static_cast<std::size_t>(part - text) + part_length, address,
                                 findings);
}
