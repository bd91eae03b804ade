// The viewer's listing of header lines: the packet header's, and the
// additional lines of any header.
#pragma once

#include "listing.h"
#include "packet_records.h"

// Lists the packet header of the packet `packet_name` in `form`.
void list_packet_header(const char* packet_name, const PacketHeader* header,
                        OutputForm form) noexcept;

// Lists additional header lines: each as a newline, its name and, when it
// has a value, a blank and the value.
void list_extensions(Listing& listing, const ExtensionLine* line) noexcept;
