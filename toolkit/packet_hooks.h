// The hooks through which the processing loop drives a program. Each program
// defines them under these names; the loop binding it links calls them.
#pragma once

#include <cstdint>

#include "packet_records.h"
#include "packet_status.h"

// Called once, after the packet header was read; nonzero stops the processing.
std::int16_t on_packet_header(void* context, const char* packet_name, const PacketHeader* header,
                              PacketStatus* status);

// Called for every message header read; nonzero skips the message.
std::int16_t filter_message(void* context, const MessageHeader* header, PacketStatus* status);

// Called with a message's first chunk; `length` counts the final NUL of a
// chunk that ends the message, and text[length] may be written. Nonzero
// stops the processing.
std::int16_t on_message_start(void* context, const PacketHeader* packet,
                              const MessageHeader* message, char* text, std::int16_t length,
                              PacketStatus* status);

// Called with each further chunk of the same text; nonzero ends the message.
std::int16_t on_message_text(void* context, const PacketHeader* packet,
                             const MessageHeader* message, char* text, std::int16_t length,
                             PacketStatus* status);

// Called after the last chunk of each message that on_message_start took;
// only programs that link the loop binding with an end hook define it.
void on_message_end(void* context, const PacketHeader* packet, const MessageHeader* message);
