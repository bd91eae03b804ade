// on_packet_header: creates the output and writes the type 2 packet header.
#include <array>
#include <cstdio>

#include "conversion_context.h"
#include "output_file.h"
#include "packet_hooks.h"
#include "type2_bytes.h"

namespace {

// The offsets of the 58-byte Type2PacketHeader (type 2.2 layout).
namespace Type2PacketHeader {
constexpr std::size_t SIZE = 58;
constexpr std::size_t orig_node = 0;
constexpr std::size_t dest_node = 2;
constexpr std::size_t orig_point = 4;
constexpr std::size_t dest_point = 6;
// 8 to 15: reserved, zero
constexpr std::size_t sub_version = 16;
constexpr std::size_t version = 18;
constexpr std::size_t orig_net = 20;
constexpr std::size_t dest_net = 22;
// 24: product_code and 25: revision, zero
constexpr std::size_t password = 26;
constexpr std::size_t PASSWORD_WIDTH = 8;
constexpr std::size_t orig_zone = 34;
constexpr std::size_t dest_zone = 36;
constexpr std::size_t orig_domain = 38;
constexpr std::size_t dest_domain = 46;
constexpr std::size_t DOMAIN_WIDTH = 8;
// 54 to 57: product_data, zero
}  // namespace Type2PacketHeader

using HeaderBytes = std::array<unsigned char, Type2PacketHeader::SIZE>;

void put_origin(HeaderBytes& bytes, const NodeAddress& origin) noexcept {
  namespace H = Type2PacketHeader;
  put_u16(bytes.data(), H::orig_node, origin.node);
  put_u16(bytes.data(), H::orig_point, origin.point);
  put_u16(bytes.data(), H::orig_net, origin.net);
  put_u16(bytes.data(), H::orig_zone, origin.zone);
  put_field(bytes.data(), H::orig_domain, H::DOMAIN_WIDTH, origin.domain);
}

void put_destination(HeaderBytes& bytes, const NodeAddress& destination) noexcept {
  namespace H = Type2PacketHeader;
  put_u16(bytes.data(), H::dest_node, destination.node);
  put_u16(bytes.data(), H::dest_point, destination.point);
  put_u16(bytes.data(), H::dest_net, destination.net);
  put_u16(bytes.data(), H::dest_zone, destination.zone);
  put_field(bytes.data(), H::dest_domain, H::DOMAIN_WIDTH, destination.domain);
}

// The hook's result is the status it leaves.
std::int16_t fail(PacketStatus* status, PacketStatus code) noexcept {
  *status = code;
  return code;
}

}  // namespace

std::int16_t on_packet_header(void* context_pointer, const char*, const PacketHeader* header,
                              PacketStatus* status) {
  namespace H = Type2PacketHeader;
  auto* context = static_cast<ConversionContext*>(context_pointer);
  *status = PS_OK;

  // A file that cannot be deleted is still replaced whole: the create
  // truncates it.
  host_delete(context->out_name);
  context->out_handle = host_create(context->out_name);
  if (context->out_handle == NO_FILE) {
    std::printf("\nOpen of %s failed.\n", context->out_name);
    return fail(status, PS_OPEN_ERROR);
  }

  HeaderBytes bytes{};
  put_u16(bytes.data(), H::sub_version, 2);
  put_u16(bytes.data(), H::version, 2);
  if (header->password)
    put_field(bytes.data(), H::password, H::PASSWORD_WIDTH, header->password->c_str());

  NodeAddress origin{};
  if (pkt_parse_address(header->from ? header->from->c_str() : nullptr, &origin) != 0)
    return fail(status, PS_BAD_PKT_HEADER);
  context->orig_addr = origin;
  put_origin(bytes, origin);

  NodeAddress destination = context->dest_addr;
  if (header->to && pkt_parse_address(header->to->c_str(), &destination) != 0) {
    std::fputs("\nTo: field grunged; bad packet\n", stdout);
    return fail(status, PS_BAD_PKT_HEADER);
  }
  context->pkt_dest_addr = destination;
  put_destination(bytes, destination);

  if (!out_write(context, bytes.data(), bytes.size()) || !out_end_packet(context, 3))
    return fail(status, context->output_failure);
  return 0;
}
