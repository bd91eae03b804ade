// The stream reader of type 3 ASCII packets: opening, lines, packet and
// message headers, skipping damaged messages, and text chunks.
#pragma once

#include <cstdint>

#include "header_room.h"
#include "host_input.h"
#include "packet_diagnostics.h"
#include "packet_records.h"
#include "packet_status.h"

inline constexpr int TEXT_CHUNK_SIZE = 4096;   // largest chunk handed to a hook
inline constexpr int LINE_READ_SIZE = 256;     // bytes read per header line
inline constexpr int SKIP_BLOCK_SIZE = 4096;   // block read while skipping
inline constexpr int MSG_HEADER_RETRIES = 15;  // damaged messages stepped over
// The most the additional lines of one header may hold, each line counted
// as its name and value and the element that keeps them: a header past it
// is damaged, so that memory stays bounded whatever the input.
inline constexpr std::int64_t EXTENSION_ROOM_MAX = std::int64_t{1024} * 1024;

// The readers tell `diagnostics`, where one is given, of what they refuse,
// skip or find odd; without one they report nothing.

// Closes `previous` unless it is NO_FILE, then opens `packet_name` for
// reading; "-" names standard input. The new handle, or NO_FILE with
// PS_OPEN_ERROR in *status (OUT).
FileHandle pkt_open(FileHandle previous, const char* packet_name, PacketStatus* status,
                    PacketDiagnostics* diagnostics = nullptr) noexcept;

// Closes the handle unless it is NO_FILE; yields NO_FILE.
FileHandle pkt_close(FileHandle handle) noexcept;

// Reads one CR-terminated line of at most `size` bytes into `buffer`, which
// holds at least size + 1 bytes. The buffer, or nullptr (buffer empty) at the
// end of the file or on a read failure.
char* pkt_read_line(char* buffer, int size, FileHandle handle) noexcept;

// Reads the signature and the packet header, releasing `previous` first.
// The header with PS_OK, or none with PS_NOT_TYPE3, PS_BAD_PKT_HEADER or
// PS_NO_MEMORY (memory exhausted for the record or any of its texts) in
// *status (OUT).
PacketHeaderPtr pkt_read_header(FileHandle handle, PacketHeaderPtr previous, PacketStatus* status,
                                PacketDiagnostics* diagnostics = nullptr) noexcept;

// Reads the next good message header, releasing `previous` first and
// stepping over up to MSG_HEADER_RETRIES damaged messages. The header with
// PS_OK, or none with the reason in *status (OUT): PS_NO_MEMORY when
// memory ran out for the record or any of its texts.
MessageHeaderPtr pkt_read_msg_header(FileHandle handle, MessageHeaderPtr previous,
                                     PacketStatus* status,
                                     PacketDiagnostics* diagnostics = nullptr) noexcept;

// Skips through the next NUL. The position behind it, or -1 with
// PS_NO_MEMORY, PS_READ_ERROR or PS_END_OF_PKT in *status (OUT).
std::int64_t pkt_skip_message(FileHandle handle, PacketStatus* status) noexcept;

// Reads the next chunk of at most `size` bytes of a message text, ending
// after the text's NUL. Its length, 0 at the end of the file, or -1 with
// PS_READ_ERROR in *status (OUT).
std::int16_t pkt_read_text(FileHandle handle, char* buffer, std::int16_t size,
                           PacketStatus* status) noexcept;

// The readers that the processing loop calls: a message header read with
// the room of header_room.h, alone or with the first chunk of its text.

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
// its own; the bytes behind such a chunk are kept in `room` for the next
// header, which is cut from them where the input still holds them at its
// position. Where `early_end` is given and the packet ends at an empty
// line (the file read no further), *early_end (OUT) is that line's offset, and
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
