// The packet header in the type 2+ layout of FSC-0048: the 2.2 header's
// fields for nets, nodes and password, but zones and points at 46 to 53
// and the capability word that tells a reader so, in place of the domains.
#pragma once

#include <cstddef>
#include <span>

#include "node_address.h"
#include "packet_time.h"
#include "type2_layout.h"

// Fills the zeroed header `bytes`. `password` is the packet header's
// password or nullptr; its first 8 characters are written.
void put_type2plus_header(std::span<unsigned char, TYPE2_HEADER_SIZE> bytes,
                          const NodeAddress& origin, const NodeAddress& destination,
                          const char* password, const PacketTime& time) noexcept;
