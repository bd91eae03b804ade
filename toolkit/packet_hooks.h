// The hooks through which the processing loop drives a program, and the
// contract between them.
//
// Each program that calls pkt_process (packet_loop.h) defines all five
// hooks below under these names: pkt_process is bound to them by name when
// the program is linked, from the toolkit library itself. Hooks of other
// names, or a set with the end-of-packet hook besides, are handed to
// pkt_process_with in a PacketHooks instead: tarvik does so for its
// on_packet_end, which syncs the output when an empty line ends a packet,
// before the loop reads on to count the bytes behind it; tests and fuzz
// targets with hooks of their own do so too.
//
// `context` is the pointer that the program hands to pkt_process; it
// reaches every hook untouched. The loop owns the input, the records and
// the text buffer: a hook borrows the PacketHeader until pkt_process
// returns, a MessageHeader until the next one is read, and the text only
// for the call. The hooks see this order and no other: on_packet_header
// once, before everything else, or never when the packet header is not
// read; then per message filter_message alone (the message is skipped, or
// no text is left in the file), or filter_message, on_message_start, zero
// or more on_message_text and on_message_end. Before on_message_start is
// called, the run's PacketProgress (packet_progress.h) counts the message,
// and holds its number and offset from the moment its header is begun.
//
// Every hook that has a status sets it; a hook that yields nonzero leaves
// its reason there. The loop then ends with that status, but for
// filter_message, whose status the loop sets back to PS_OK.
#pragma once

#include <cstdint>

#include "packet_records.h"
#include "packet_status.h"

// Called once, after the packet header was read; nonzero stops the
// processing before any message is read.
std::int16_t on_packet_header(void* context, const char* packet_name, const PacketHeader* header,
                              PacketStatus* status);

// Called for every message header read; nonzero skips the message, which
// no other hook sees and the count leaves out.
std::int16_t filter_message(void* context, const MessageHeader* header, PacketStatus* status);

// Called with a message's first chunk; `length` counts the final NUL of a
// chunk that ends the message, and text[length] may be written. Nonzero
// stops the processing; on_message_end is then not called for the message.
std::int16_t on_message_start(void* context, const PacketHeader* packet,
                              const MessageHeader* message, char* text, std::int16_t length,
                              PacketStatus* status);

// Called with each further chunk of the same text, as on_message_start;
// nonzero ends the message, and the loop reads the next header from where
// the file stands.
std::int16_t on_message_text(void* context, const PacketHeader* packet,
                             const MessageHeader* message, char* text, std::int16_t length,
                             PacketStatus* status);

// Called after the last chunk of each message that on_message_start took,
// also when a later chunk could not be read or on_message_text ended the
// message early.
void on_message_end(void* context, const PacketHeader* packet, const MessageHeader* message);
