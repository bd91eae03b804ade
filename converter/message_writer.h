// The messages of a conversion: each one's packed record, leading lines and
// text, chunk by chunk, and its progress count queued.
#pragma once

#include <cstdint>

#include "conversion_context.h"
#include "packet_records.h"
#include "packet_status.h"

// Writes the record, the leading lines and the first chunk of `message`;
// nonzero, with *status, stops the conversion (a refused message, a failed
// write, an interruption).
std::int16_t begin_message(ConversionContext* context, const PacketHeader* packet,
                           const MessageHeader* message, char* text, std::int16_t length,
                           PacketStatus* status);

// Writes a further chunk of the text; nonzero ends the message.
std::int16_t write_message_text(ConversionContext* context, char* text, std::int16_t length,
                                PacketStatus* status);
