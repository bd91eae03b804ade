// What a run shows of a packet besides the records that the hooks get, for
// a program that checks the packet against its formats (lumeno --check):
// each warning that the readers and the rules of a conversion give of the
// packet, as a note of its kind; and the bytes of a type 2 packet as they
// lie in the file, each part handed over before the reader judges it. The
// run's diagnostics hold the observer (PacketDiagnostics::observer); a run
// without one pays a test per packed message and per leading line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "type2_layout.h"

// What a warning of a packet, or a refusal of a conversion, is about. The
// readers give the first four; the rules of a conversion into a type 2
// packet (conversion_warnings.h) the others.
enum class PacketNoteKind : std::uint8_t {
  crlf_header_lines,  // header lines ending with CR LF
  damaged_header,     // a message header skipped as damaged
  text_without_nul,   // the file ends inside a type 3 message's text
  early_end,          // an empty line ends the packet before the end of the file
  header_address,     // a packet header's From or To that is no address (refused)
  no_addressee,       // a message without To and without an area (refused)
  address_number,     // an address number outside 0 to 65535
  domain_cut,         // a domain cut to the 8 bytes of its field
  password_cut,       // a password cut to the 8 bytes of its field
  name_cut,           // a From or To name cut to its field
  subject_cut,        // a subject cut to its field
  party_default,      // a From or To that names no user or no address
  date_text,          // a date without digits, beyond the year 9999, or carried
  date_year,          // a date's year that the two digits do not tell
};

// A note: its kind, and the field or part of the packet that it names
// ("To", "Date", "message header"), a text of static storage.
struct PacketNote {
  PacketNoteKind kind;
  const char* field;
};

class PacketObserver {
 public:
  PacketObserver() noexcept = default;
  PacketObserver(const PacketObserver&) = delete;
  PacketObserver& operator=(const PacketObserver&) = delete;
  virtual ~PacketObserver() = default;

  // A warning or a refusal of the packet, given to the observer instead of
  // the diagnostics' stream: `byte` the offset that it names; `message`
  // the number of the message header that it is about (0 for the packet
  // header), none for what lies behind the messages; `text` its reason, as
  // the stream would show it behind "program: file: " and the message's
  // "message N at byte B: ".
  virtual void noted(const PacketNote& note, std::int64_t byte, std::optional<std::int64_t> message,
                     std::string_view text) noexcept = 0;

  // Whether the hooks need the parties of a type 2 message: its From and
  // To texts, its subject and date, and the addresses and date of its
  // `type2` fields. A check that reads the bytes itself needs none of
  // them, and the reader then leaves them out (type2_reader.h).
  virtual bool wants_parties() const noexcept = 0;

  // The 58 bytes of a type 2 packet header, before they are decoded.
  virtual void type2_header(std::span<const unsigned char, TYPE2_HEADER_SIZE> bytes) noexcept = 0;

  // A packed message, numbered `number` (as the run's progress counts it),
  // whose record begins at `offset`: its bytes from there,
  // type2_layout::PackedMessage::RECORD_MAX of them or as many as the file has, handed over before
  // the reader takes or refuses the record.
  virtual void type2_record(std::int64_t number, std::int64_t offset,
                            std::string_view bytes) noexcept = 0;

  // The next bytes of a type 2 message's text that the reader takes as its
  // leading lines (the AREA line and the control lines before the rest),
  // in the order of the file, each line with its CR. The chunks behind
  // them go to the hooks.
  virtual void text_bytes(std::string_view bytes) noexcept = 0;

  // The first chunk of the text of the message in hand, which the hooks
  // get, begins at `offset`: of a type 3 message the text's first byte, of
  // a type 2 message the first byte behind its leading lines.
  virtual void text_begins(std::int64_t offset) noexcept = 0;

  // The file ends inside the text of the message in hand, at `file_size`.
  virtual void text_cut(std::int64_t file_size) noexcept = 0;

  // The end of a type 2 packet at `offset`: `marker`, the bytes there, two
  // zero bytes or fewer where the file ends; `behind`, the count of bytes
  // behind a whole marker, and the offset of the first of them that is not
  // zero (none where all are).
  virtual void type2_end(std::int64_t offset, std::string_view marker, std::int64_t behind,
                         std::optional<std::int64_t> first_not_zero) noexcept = 0;
};
