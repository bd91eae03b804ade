// The viewer's listing of each message: its header, then its text.
#pragma once

#include <cstdint>

#include "message_decoding.h"
#include "packet_records.h"
#include "text_layout.h"

// Lists the message's header, numbered `number` (from 1 over the run), and
// its first chunk of text (length bytes, possibly ending with the text's
// NUL). `decoding` is the run's where it decodes texts, else nullptr: a
// message that it decodes has its names, subject, additional lines and
// text decoded, the text cut into display lines by columns. Where memory
// runs out for the decoding (decoding->failed()), what the call gathered is
// not written; so for the two below.
void list_message_start(TextLayout& layout, MessageDecoding* decoding, std::int32_t number,
                        const PacketHeader* packet, const MessageHeader* message, char* text,
                        std::int16_t length) noexcept;

// Lists a further chunk of the text.
void list_message_text(TextLayout& layout, MessageDecoding* decoding, char* text,
                       std::int16_t length) noexcept;

// Lists what the layout kept of the text's last line.
void list_message_end(TextLayout& layout, MessageDecoding* decoding) noexcept;
