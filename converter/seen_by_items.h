// The items of SEEN-BY lines that stay the same through a packet: the
// packet's origin and destination and the command line's address, each
// formatted once, since every conference message lists some of them.
#pragma once

#include <cstddef>

#include "decimal_text.h"
#include "node_address.h"

// " net/node", both without leading zeros.
struct SeenByItem {
  char text[12];  // " 65535/65535"
  std::size_t size;
};

inline SeenByItem make_seen_by_item(const NodeAddress& address) noexcept {
  SeenByItem item{};
  item.text[item.size++] = ' ';
  item.size += pkt_write_decimal(address.net, item.text + item.size);
  item.text[item.size++] = '/';
  item.size += pkt_write_decimal(address.node, item.text + item.size);
  return item;
}

struct SeenByItems {
  bool ready = false;  // filled at the first conference message
  SeenByItem packet_origin{};
  SeenByItem packet_destination{};
  SeenByItem command_line{};
  // The command line's net and node differ from the packet destination's.
  bool command_line_apart = false;
};
