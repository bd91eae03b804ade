// The stream reader of type 2 packets: the packet header and each packed
// message with the leading lines of its text, read front to back into the
// records that the type 3 reader fills. The text behind the leading lines
// is read by pkt_read_text and pkt_skip_message, as a type 3 text is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_input.h"
#include "packet_diagnostics.h"
#include "packet_records.h"
#include "packet_status.h"
#include "type2_header.h"

// The longest leading line of a text that is taken as one (its CR not
// counted), and the most bytes of leading lines one message gives: lines
// behind either bound stay part of the text.
inline constexpr int TYPE2_LEADING_LINE_MAX = 1024;
inline constexpr int TYPE2_LEADING_LINES_MAX = 64 * 1024;

// How far behind the leading lines of conference mail its text's end is
// looked for, to read the author's address from its Origin line: as much
// as the input's window shows at once.
inline constexpr std::size_t TYPE2_ORIGIN_LOOK_AHEAD = std::size_t{64} * 1024;

inline constexpr std::size_t TYPE2_TEXT_END_UNKNOWN = static_cast<std::size_t>(-1);

// The state of one type 2 packet while it is read.
struct Type2Packet {
  PacketDiagnostics* diagnostics;  // told of what is refused or odd
  Type2Header header;              // set by pkt_read_type2_header
  // Where the text of the message just read ends (its NUL), counted from
  // the file's position, when the look-ahead for its Origin line found it
  // within the first chunk; TYPE2_TEXT_END_UNKNOWN otherwise.
  std::size_t text_end = TYPE2_TEXT_END_UNKNOWN;
};

// Whether the file at the handle's position, which is its start, holds a
// type 2 packet (pkt_starts_type2). Nothing is consumed; false when the
// first bytes cannot be read.
bool pkt_is_type2_packet(FileHandle handle) noexcept;

// Reads the 58-byte packet header into packet->header and a PacketHeader:
// From and To the origin and destination address texts, Creator the
// layout and product code, the password, and an additional line "Type"
// with the layout's type. The header with PS_OK, or none with
// PS_BAD_PKT_HEADER (the file ends inside it), PS_READ_ERROR or
// PS_NO_MEMORY in *status (OUT); the diagnostics are told why but for a
// read error, which the host-file layer keeps.
PacketHeaderPtr pkt_read_type2_header(FileHandle handle, Type2Packet* packet,
                                      PacketStatus* status) noexcept;

// Reads the next packed message and the leading lines of its text into
// `previous`, whose room is reused (released where no message follows), or
// a new record. The header with PS_OK, the file standing at
// the first byte of the text behind the leading lines; or none with
// PS_END_OF_PKT at the end marker (a warning when the file ends before it
// or bytes other than zeros follow it), PS_BAD_MSG_HEADER (a message type
// other than 2, a record cut short or a name or subject without its NUL in
// its field), PS_READ_ERROR or PS_NO_MEMORY in *status (OUT).
// From is the sender's name, "@" and an address: for conference mail (an
// AREA line) the author's, from the text's last Origin line (where the
// text ends within TYPE2_ORIGIN_LOOK_AHEAD bytes) or else its MSGID; where
// neither names one, and for netmail, from the record, the address lines
// and the packet header. To is the addressee's name and, for netmail, "@"
// and the destination address built likewise from the record; conference
// mail has none. The date is the date field as it stands; its calendar
// date keeps the seconds of a date text that has them. The header's
// `type2` holds the names' lengths, the addresses, the record's nodes and
// the calendar date; the attribute word is the record's. Where the run's
// observer wants no parties (PacketObserver::wants_parties), From, To,
// the subject, the date and `type2` are left out (absent, or as a new
// record has them), and the text is not looked ahead into.
MessageHeaderPtr pkt_read_type2_msg_header(FileHandle handle, Type2Packet* packet,
                                           MessageHeaderPtr previous,
                                           PacketStatus* status) noexcept;

// Reads the first chunk of the text of the message that
// pkt_read_type2_msg_header read, as pkt_read_text reads it (at most
// `size` bytes, through the text's NUL); where that read found the text's
// end, without looking for it again.
std::int16_t pkt_read_type2_first_chunk(FileHandle handle, Type2Packet* packet, char* buffer,
                                        std::int16_t size, PacketStatus* status) noexcept;
