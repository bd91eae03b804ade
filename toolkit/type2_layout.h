// The byte layouts of a type 2 packet, as offsets: the 58-byte packet
// header in the layouts of FTS-0001, FSC-0045 (2.2) and FSC-0048 (2+), and
// the packed message of FTS-0001. Words are unsigned 16-bit, least
// significant byte first. The converter writes and the reader reads by
// these alone.
#pragma once

#include <cstddef>
#include <cstdint>

// The size of the packet header, in every layout.
inline constexpr std::size_t TYPE2_HEADER_SIZE = 58;

namespace type2_layout {

// The packet header's fields that all three layouts share.
namespace Common {
constexpr std::size_t orig_node = 0;
constexpr std::size_t dest_node = 2;
constexpr std::size_t packet_type = 18;  // 2
constexpr std::size_t orig_net = 20;
constexpr std::size_t dest_net = 22;
constexpr std::size_t product_code = 24;
constexpr std::size_t password = 26;
constexpr std::size_t PASSWORD_WIDTH = 8;
constexpr std::size_t orig_zone = 34;
constexpr std::size_t dest_zone = 36;
}  // namespace Common

// Type 2.2 (FSC-0045).
namespace Fsc0045 {
constexpr std::size_t orig_point = 4;
constexpr std::size_t dest_point = 6;
constexpr std::size_t sub_version = 16;  // 2
constexpr std::size_t orig_domain = 38;
constexpr std::size_t dest_domain = 46;
constexpr std::size_t DOMAIN_WIDTH = 8;
}  // namespace Fsc0045

// Type 2+ (FSC-0048), whose points stand where its readers look for them.
namespace Fsc0048 {
constexpr std::size_t year = 4;
constexpr std::size_t month = 6;  // 0 to 11
constexpr std::size_t day = 8;
constexpr std::size_t hour = 10;
constexpr std::size_t minute = 12;
constexpr std::size_t second = 14;
constexpr std::size_t aux_net = 38;
constexpr std::size_t capability_copy = 40;  // byte-swapped: a reader checks the two agree
constexpr std::size_t product_code_high = 42;
constexpr std::size_t capability = 44;
constexpr std::size_t orig_zone = 46;
constexpr std::size_t dest_zone = 48;
constexpr std::size_t orig_point = 50;
constexpr std::size_t dest_point = 52;
constexpr std::uint16_t CAPABILITY_2PLUS = 0x0001;  // bit 0 of the capability word
constexpr std::uint16_t POINT_NET = 0xFFFF;         // origin net of a point: the net is in aux_net
}  // namespace Fsc0048

// The packed message of FTS-0001: 34 fixed bytes, then the three texts,
// each NUL-terminated within its field's width.
namespace PackedMessage {
constexpr std::size_t msg_type = 0;  // 2
constexpr std::size_t orig_node = 2;
constexpr std::size_t dest_node = 4;
constexpr std::size_t orig_net = 6;
constexpr std::size_t dest_net = 8;
constexpr std::size_t attribute = 10;
constexpr std::size_t cost = 12;
constexpr std::size_t date_time = 14;
constexpr std::size_t DATE_WIDTH = 20;
constexpr std::size_t FIXED_SIZE = 34;  // the texts follow one another from here
constexpr std::size_t TO_USER_WIDTH = 36;
constexpr std::size_t FROM_USER_WIDTH = 36;
constexpr std::size_t SUBJECT_WIDTH = 72;
// The most bytes of a record: its fixed bytes and its three texts, each
// within its field.
constexpr std::size_t RECORD_MAX = FIXED_SIZE + TO_USER_WIDTH + FROM_USER_WIDTH + SUBJECT_WIDTH;
}  // namespace PackedMessage

// The little-endian 16-bit word at `offset` of a record's bytes.
constexpr std::uint16_t word_at(const unsigned char* bytes, std::size_t offset) noexcept {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace type2_layout
