// A message's own origin and destination, and the addresses its record names.
#pragma once

#include "node_address.h"

// A message's own origin and destination, as its From and To texts give
// them. Parsed once by the message's start, for its record, and used again
// by its SEEN-BY line.
struct MessageAddresses {
  NodeAddress origin{};
  bool origin_parsed = false;
  NodeAddress destination{};
  bool destination_parsed = false;
};

// The origin and destination that a message's record names: its own where
// they parse, else the packet's.
inline const NodeAddress& pkt_record_origin(const MessageAddresses& own,
                                            const NodeAddress& packet_origin) noexcept {
  return own.origin_parsed ? own.origin : packet_origin;
}
inline const NodeAddress& pkt_record_destination(const MessageAddresses& own,
                                                 const NodeAddress& packet_destination) noexcept {
  return own.destination_parsed ? own.destination : packet_destination;
}
