// The packet header of a conversion: its addresses read, and the output
// created with its type 2 packet header.
#pragma once

#include <cstdint>

#include "conversion_context.h"
#include "packet_records.h"
#include "packet_status.h"

// Prepares and creates the output with the type 2 header of `header`;
// nonzero, with *status, when the conversion cannot go on.
std::int16_t write_packet_header(ConversionContext* context, const PacketHeader* header,
                                 PacketStatus* status);
