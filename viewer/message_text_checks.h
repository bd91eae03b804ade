// The checks of a packed message's text, line by line: its control lines
// (MSGID, REPLY, INTL, FMPT, TOPT, CHRS, TZUTC, PATH), the AREA line that
// begins conference mail, its Origin and SEEN-BY lines; and, at the text's
// end, what the message as a whole lacks. A line ends at its CR (FTS-0001:
// "a 'hard' carriage return, 0DH, marks the end of a paragraph"); the LFs
// that begin a line are passed over, as FTS-0001 asks ("all linefeeds, 0AH,
// should be ignored"). The text is taken in pieces of any size, each line
// seen whole however the pieces cut it, within a room of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "check_findings.h"
#include "packet_checks.h"
#include "type2_header.h"

// What the checks of a text know of its message besides the text.
struct MessageFacts {
  std::uint32_t number = 0;
  // The record's nets and nodes: those of the message (FTS-0001, "of message").
  std::uint16_t orig_net = 0, orig_node = 0, dest_net = 0, dest_node = 0;
  // The zones of the packet header; 0 where it gives none.
  std::uint16_t orig_zone = 0, dest_zone = 0;
};

// The facts of message `number`, whose record begins with the
// PACKED_FIXED_SIZE bytes of `fixed`, in a packet whose header decodes to
// `header`.
MessageFacts message_facts(std::uint32_t number,
                           std::span<const unsigned char, PACKED_FIXED_SIZE> fixed,
                           const Type2Header& header) noexcept;

// The most bytes of a line that are looked at. A longer line is known by
// its kind (control line, AREA, Origin, SEEN-BY) but its value is not
// checked.
inline constexpr std::size_t TEXT_LINE_ROOM = 1024;

class MessageTextChecks {
 public:
  // The checks of the text of the message of `facts`, whose first byte lies
  // at `text_offset` in the file.
  MessageTextChecks(const MessageFacts& facts, std::uint64_t text_offset) noexcept;

  // The next bytes of the text, in the order of the file; the NUL that ends
  // the text is not among them.
  void take(std::string_view bytes, CheckFindings& out);
  // After the text's last byte: its last line, and what the message lacks:
  // the Origin line of conference mail, an Origin address that is MSGID's,
  // an INTL line of netmail between zones.
  void finish(CheckFindings& out);

 private:
  // Adds a piece of the line in hand to the room, as much as it holds.
  void keep(std::string_view piece) noexcept;
  void check_line(std::string_view line, std::uint64_t offset, bool cut, CheckFindings& out);
  void check_control_line(std::string_view line, std::uint64_t offset, CheckFindings& out);

  // An address as an Origin line or a MSGID gives it; the zone may be left
  // out in an Origin line.
  struct Address {
    std::optional<std::uint16_t> zone;
    std::uint16_t net = 0, node = 0, point = 0;
  };
  static std::optional<Address> read_address(std::string_view text) noexcept;

  MessageFacts facts_;
  std::uint64_t text_offset_;
  std::uint64_t next_offset_;  // of the next byte that take() is given
  std::uint64_t line_offset_;  // of the line in hand
  char line_[TEXT_LINE_ROOM];
  std::size_t line_size_ = 0;
  bool line_cut_ = false;  // the line in hand holds more than TEXT_LINE_ROOM bytes
  bool first_line_ = true;
  bool leading_ = true;  // only the AREA line and control lines so far
  bool conference_ = false;
  bool intl_ = false;
  bool msgid_seen_ = false;
  std::optional<Address> msgid_address_;
  // The last Origin line: its offset, and its address where it gives one.
  std::optional<std::uint64_t> origin_offset_;
  std::optional<Address> origin_address_;
  bool origin_readable_ = false;  // the last Origin line was not cut
};
