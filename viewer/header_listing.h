// The viewer's listing of header lines: the packet header's, and the
// additional lines of any header.
#pragma once

#include <string_view>

#include "listing.h"
#include "message_decoding.h"
#include "packet_records.h"

// Lists the packet header of the packet `packet_name` in `form`.
void list_packet_header(const char* packet_name, const PacketHeader* header,
                        OutputForm form) noexcept;

// Lists additional header lines: each as a newline, its name and, when it
// has a value, a blank and the value; decoded by `decoding` where it is not
// nullptr.
void list_extensions(Listing& listing, const ExtensionLine* line,
                     MessageDecoding* decoding = nullptr) noexcept;

// Lists a header text, decoded by `decoding` where it is not nullptr.
inline void list_text(Listing& listing, std::string_view text, MessageDecoding* decoding) noexcept {
  if (decoding != nullptr)
    decoding->put_text(listing, text);
  else
    listing.put_field(text);
}
