// The destination address of tarvik's command line.
#include "command_line_address.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads a number of digits only at *p, into *part, and moves *p behind it;
// a number outside 0 to 65535 is kept in *findings. False where no digit
// stands at *p.
bool read_number(const char** p, AddressPart part, std::uint16_t* value,
                 AddressFindings* findings) noexcept {
  if (!is_digit(**p)) return false;
  AddressNumber number = pkt_read_address_number(*p);
  number.part = part;
  *value = number.stored;
  *p += number.written.size();
  if (number.out_of_range)
    findings->wrapped[static_cast<std::size_t>(findings->wrapped_count++)] = number;
  return true;
}

// Zone:Net/Node[.Point][@Domain]; the domain keeps its first label, cut to
// the record's field, as in the packets' form.
bool parse_usual_form(const char* text, NodeAddress* address, AddressFindings* findings) noexcept {
  *address = NodeAddress{};
  *findings = AddressFindings{};
  const char* p = text;
  if (!read_number(&p, AddressPart::ZONE, &address->zone, findings) || *p++ != ':' ||
      !read_number(&p, AddressPart::NET, &address->net, findings) || *p++ != '/' ||
      !read_number(&p, AddressPart::NODE, &address->node, findings))
    return false;
  if (*p == '.') {
    ++p;
    if (!read_number(&p, AddressPart::POINT, &address->point, findings)) return false;
  }
  if (*p == '@') {
    ++p;
    const char* domain = p;
    const std::size_t length = std::strcspn(domain, ".");
    if (length == 0 || std::strpbrk(domain, "#@:/ \t") != nullptr) return false;
    findings->domain_length = length;
    std::memcpy(address->domain, domain, std::min(length, std::size_t{DOMAIN_SIZE - 1}));
    p += std::strlen(domain);
  }
  return *p == '\0' && address->zone != 0 && address->net != 0;
}

}  // namespace

bool parse_command_line_address(const char* text, NodeAddress* address,
                                AddressFindings* findings) noexcept {
  AddressFindings found{};
  bool valid = pkt_parse_address(text, address) == 0;
  if (valid) {
    found.wrapped_count = pkt_find_wrapped_numbers(text, found.wrapped);
    found.domain_length = pkt_domain_length(text);
  } else if (text != nullptr) {
    valid = parse_usual_form(text, address, &found);
  }
  if (findings != nullptr) *findings = found;
  return valid;
}
