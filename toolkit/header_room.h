// Room that a message header's texts and additional lines no longer need,
// kept by the processing loop for the next header it reads. Messages come
// with and without a To or a Ref line, and with more or fewer additional
// lines than the one before: a text that becomes absent, or a list element
// left over, hands its room here instead of back to the allocator, and the
// next header that needs such room takes it from here. Declared here too:
// the reading of a message header with the first chunk of its text, which
// the loop calls with that room.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host_input.h"
#include "packet_diagnostics.h"
#include "packet_records.h"
#include "packet_status.h"

struct HeaderRoom {
  std::unique_ptr<ExtensionLine> elements;  // a chain of unused elements
  std::array<std::string, 4> texts;         // the room of absent texts
  std::size_t text_count = 0;
};

// As pkt_read_msg_header, with room kept in `room` from one header to the
// next.
MessageHeaderPtr pkt_read_msg_header_in(FileHandle handle, MessageHeaderPtr previous,
                                        HeaderRoom& room, PacketStatus* status,
                                        PacketDiagnostics* diagnostics) noexcept;

// As pkt_read_msg_header_in, then, where a header is returned, the first
// chunk of its text as pkt_read_text(handle, text, TEXT_CHUNK_SIZE, status)
// gives it: in `text` (room for TEXT_CHUNK_SIZE bytes), its length in
// *length (OUT), and the status of that read in *status (OUT). Mostly the
// bytes that held the header hold the chunk too, and it costs no read of
// its own. Where `early_end` is given and the packet ends at an empty line
// (the file read no further), *early_end (OUT) is that line's offset, and
// the report of what stands behind it is left to the caller
// (pkt_report_early_end); it stays untouched otherwise.
MessageHeaderPtr pkt_read_msg_start_in(FileHandle handle, MessageHeaderPtr previous,
                                       HeaderRoom& room, char* text, std::int16_t* length,
                                       PacketStatus* status, PacketDiagnostics* diagnostics,
                                       std::int64_t* early_end = nullptr) noexcept;

// Warns, on `diagnostics` where one is given, of the bytes behind the empty
// line at `offset` that ended the packet, which it counts: a pipe is read to
// its end for that, unless a stop is asked for.
void pkt_report_early_end(FileHandle handle, std::int64_t offset,
                          PacketDiagnostics* diagnostics) noexcept;
