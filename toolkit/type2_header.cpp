// Decoding the type 2 packet header from its bytes, field by field.
#include "type2_header.h"

#include <cstring>

#include "decimal_text.h"
#include "type2_layout.h"

namespace {

using namespace type2_layout;

void copy_domain(const unsigned char* bytes, std::size_t offset, char* domain) noexcept {
  const auto* field = reinterpret_cast<const char*>(bytes + offset);
  const std::size_t length = strnlen(field, Fsc0045::DOMAIN_WIDTH);
  std::memcpy(domain, field, length);
  domain[length] = '\0';
}

// The type 2+ zone, or the copy at the offsets of the other layouts where
// the packet leaves it 0.
std::uint16_t zone_of(const unsigned char* bytes, std::size_t offset,
                      std::size_t fallback) noexcept {
  const std::uint16_t zone = word_at(bytes, offset);
  return zone != 0 ? zone : word_at(bytes, fallback);
}

}  // namespace

bool pkt_starts_type2(const unsigned char* bytes, std::size_t count) noexcept {
  static constexpr char SIGNATURE[] = "3ASCII";
  constexpr std::size_t SIGNATURE_LENGTH = sizeof SIGNATURE - 1;
  // The line "3ASCII" ends at its CR or NUL (or the end of the file).
  if (count >= SIGNATURE_LENGTH && std::memcmp(bytes, SIGNATURE, SIGNATURE_LENGTH) == 0 &&
      (count == SIGNATURE_LENGTH || bytes[SIGNATURE_LENGTH] == '\r' ||
       bytes[SIGNATURE_LENGTH] == '\0'))
    return false;
  return count >= Common::packet_type + 2 && word_at(bytes, Common::packet_type) == 2;
}

Type2Layout pkt_type2_layout(const unsigned char* header) noexcept {
  if (word_at(header, Fsc0045::sub_version) == 2) return Type2Layout::fsc0045;
  const std::uint16_t capability = word_at(header, Fsc0048::capability);
  const std::uint16_t copy = word_at(header, Fsc0048::capability_copy);
  const auto swapped = static_cast<std::uint16_t>((copy >> 8) | ((copy & 0xFFu) << 8));
  if ((capability & 1u) != 0 && capability == swapped) return Type2Layout::fsc0048;
  return Type2Layout::fts0001;
}

Type2Header pkt_decode_type2_header(const unsigned char* header) noexcept {
  Type2Header decoded{};
  decoded.layout = pkt_type2_layout(header);
  NodeAddress& origin = decoded.origin;
  NodeAddress& destination = decoded.destination;
  origin.node = word_at(header, Common::orig_node);
  destination.node = word_at(header, Common::dest_node);
  origin.net = word_at(header, Common::orig_net);
  destination.net = word_at(header, Common::dest_net);
  origin.zone = word_at(header, Common::orig_zone);
  destination.zone = word_at(header, Common::dest_zone);
  decoded.product_code = header[Common::product_code];
  switch (decoded.layout) {
    case Type2Layout::fsc0045:
      origin.point = word_at(header, Fsc0045::orig_point);
      destination.point = word_at(header, Fsc0045::dest_point);
      copy_domain(header, Fsc0045::orig_domain, origin.domain);
      copy_domain(header, Fsc0045::dest_domain, destination.domain);
      break;
    case Type2Layout::fsc0048:
      origin.zone = zone_of(header, Fsc0048::orig_zone, Common::orig_zone);
      destination.zone = zone_of(header, Fsc0048::dest_zone, Common::dest_zone);
      origin.point = word_at(header, Fsc0048::orig_point);
      destination.point = word_at(header, Fsc0048::dest_point);
      if (origin.net == Fsc0048::POINT_NET && word_at(header, Fsc0048::aux_net) != 0)
        origin.net = word_at(header, Fsc0048::aux_net);
      decoded.product_code = static_cast<std::uint16_t>(decoded.product_code |
                                                        (header[Fsc0048::product_code_high] << 8));
      break;
    case Type2Layout::fts0001:
      break;
  }
  const auto* password = reinterpret_cast<const char*>(header + Common::password);
  const std::size_t length = strnlen(password, TYPE2_PASSWORD_SIZE);
  std::memcpy(decoded.password, password, length);
  decoded.password[length] = '\0';
  return decoded;
}

std::size_t pkt_format_address(const NodeAddress& address, char* out) noexcept {
  std::size_t size = 0;
  const std::size_t domain = strnlen(address.domain, DOMAIN_SIZE - 1);
  if (domain > 0) {
    std::memcpy(out, address.domain, domain);
    size = domain;
    out[size++] = '#';
  }
  size += pkt_write_decimal(address.zone, out + size);
  out[size++] = ':';
  size += pkt_write_decimal(address.net, out + size);
  out[size++] = '/';
  size += pkt_write_decimal(address.node, out + size);
  if (address.point != 0) {
    out[size++] = '.';
    size += pkt_write_decimal(address.point, out + size);
  }
  out[size] = '\0';
  return size;
}
