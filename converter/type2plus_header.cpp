// The packet header in the type 2+ layout of FSC-0048.
#include "type2plus_header.h"

#include <cstdint>

#include "type2_bytes.h"
#include "type2_layout.h"

namespace {

using namespace type2_layout;

std::uint16_t byte_swapped(std::uint16_t value) noexcept {
  return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

}  // namespace

void put_type2plus_header(std::span<unsigned char, TYPE2_HEADER_SIZE> bytes,
                          const NodeAddress& origin, const NodeAddress& destination,
                          const char* password, const PacketTime& time) noexcept {
  // Every field not written stays zero: baud (16), product code and
  // revision (24, 25, 42, 43), auxiliary net (38) and product data (54 to 57).
  unsigned char* b = bytes.data();
  put_u16(b, Common::orig_node, origin.node);
  put_u16(b, Common::dest_node, destination.node);
  put_u16(b, Fsc0048::year, time.year);
  put_u16(b, Fsc0048::month, time.month);
  put_u16(b, Fsc0048::day, time.day);
  put_u16(b, Fsc0048::hour, time.hour);
  put_u16(b, Fsc0048::minute, time.minute);
  put_u16(b, Fsc0048::second, time.second);
  put_u16(b, Common::packet_type, 2);
  put_u16(b, Common::orig_net, origin.net);
  put_u16(b, Common::dest_net, destination.net);
  if (password != nullptr) put_field(b, Common::password, Common::PASSWORD_WIDTH, password);
  put_u16(b, Common::orig_zone, origin.zone);
  put_u16(b, Common::dest_zone, destination.zone);
  put_u16(b, Fsc0048::capability_copy, byte_swapped(Fsc0048::CAPABILITY_2PLUS));
  put_u16(b, Fsc0048::capability, Fsc0048::CAPABILITY_2PLUS);
  put_u16(b, Fsc0048::orig_zone, origin.zone);
  put_u16(b, Fsc0048::dest_zone, destination.zone);
  put_u16(b, Fsc0048::orig_point, origin.point);
  put_u16(b, Fsc0048::dest_point, destination.point);
}
