// The packet header in the type 2+ layout of FSC-0048.
#include "type2plus_header.h"

#include <cstdint>

#include "type2_bytes.h"

namespace {

// The offsets of the header; every field not named stays zero: baud (16),
// product code and revision (24, 25, 42, 43), auxiliary net (38) and product
// data (54 to 57).
namespace Type2PlusHeader {
constexpr std::size_t orig_node = 0;
constexpr std::size_t dest_node = 2;
constexpr std::size_t year = 4;
constexpr std::size_t month = 6;
constexpr std::size_t day = 8;
constexpr std::size_t hour = 10;
constexpr std::size_t minute = 12;
constexpr std::size_t second = 14;
constexpr std::size_t packet_type = 18;
constexpr std::size_t orig_net = 20;
constexpr std::size_t dest_net = 22;
constexpr std::size_t password = 26;
constexpr std::size_t PASSWORD_WIDTH = 8;
constexpr std::size_t orig_zone = 34;
constexpr std::size_t dest_zone = 36;
constexpr std::size_t capability_copy = 40;  // byte-swapped: a reader checks the two agree
constexpr std::size_t capability_word = 44;
constexpr std::size_t orig_zone_2plus = 46;
constexpr std::size_t dest_zone_2plus = 48;
constexpr std::size_t orig_point = 50;
constexpr std::size_t dest_point = 52;
}  // namespace Type2PlusHeader

// Bit 0: the packet is of type 2+.
constexpr std::uint16_t CAPABILITY_2PLUS = 0x0001;

std::uint16_t byte_swapped(std::uint16_t value) noexcept {
  return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

}  // namespace

void put_type2plus_header(std::span<unsigned char, TYPE2PLUS_HEADER_SIZE> bytes,
                          const NodeAddress& origin, const NodeAddress& destination,
                          const char* password, const PacketTime& time) noexcept {
  namespace H = Type2PlusHeader;
  unsigned char* b = bytes.data();
  put_u16(b, H::orig_node, origin.node);
  put_u16(b, H::dest_node, destination.node);
  put_u16(b, H::year, time.year);
  put_u16(b, H::month, time.month);
  put_u16(b, H::day, time.day);
  put_u16(b, H::hour, time.hour);
  put_u16(b, H::minute, time.minute);
  put_u16(b, H::second, time.second);
  put_u16(b, H::packet_type, 2);
  put_u16(b, H::orig_net, origin.net);
  put_u16(b, H::dest_net, destination.net);
  if (password != nullptr) put_field(b, H::password, H::PASSWORD_WIDTH, password);
  put_u16(b, H::orig_zone, origin.zone);
  put_u16(b, H::dest_zone, destination.zone);
  put_u16(b, H::capability_copy, byte_swapped(CAPABILITY_2PLUS));
  put_u16(b, H::capability_word, CAPABILITY_2PLUS);
  put_u16(b, H::orig_zone_2plus, origin.zone);
  put_u16(b, H::dest_zone_2plus, destination.zone);
  put_u16(b, H::orig_point, origin.point);
  put_u16(b, H::dest_point, destination.point);
}
