// lumeno --check: no listing, but the departures of a packet from its
// formats, one finding at a time, and the packet's summary line. The
// writer is also the run's observer (packet_observer.h): of a type 2 packet
// it checks the bytes that the reader shows it (the header, each packed
// message's record, the text from its first byte, the end); of a type 3
// packet the records, by the rules of a conversion into a type 2 packet,
// and the notes of the readers and of those rules become its findings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "charset_check.h"
#include "check_findings.h"
#include "json_text.h"
#include "lumeno_writer.h"
#include "message_text_checks.h"
#include "node_address.h"
#include "packet_diagnostics.h"
#include "packet_observer.h"
#include "type2_header.h"
#include "visible_form.h"

// How the findings are written.
struct CheckOutput {
  bool json = false;    // JSON objects, else the compiler form
  bool silent = false;  // nothing at all (-q): the findings are counted
  // The form of the file's name in the compiler form; the JSON objects'
  // escapes.
  OutputForm shown = OutputForm::raw;
  JsonEscapes escapes = JsonEscapes::utf8;
  // Where given, every finding is kept here besides.
  CheckFindings* kept = nullptr;
};

class CheckWriter final : public LumenoWriter, public PacketObserver {
 public:
  // The check of the packet `file_name` into standard output; the rules of
  // a conversion report to `diagnostics`, the run's, whose observer this
  // writer is. Throws std::bad_alloc when memory is exhausted.
  CheckWriter(const CheckOutput& output, const char* file_name, PacketDiagnostics& diagnostics);

  // The hooks' calls.
  void packet_header(const char* packet_name, const PacketHeader& header) noexcept override;
  void message_start(std::int32_t number, const PacketHeader& packet, const MessageHeader& message,
                     char* text, std::int16_t length) noexcept override;
  void message_text(char* text, std::int16_t length) noexcept override;
  void message_end() noexcept override;
  // The summary line, or object, of the packet.
  void run_end(std::int32_t count, PacketStatus status) noexcept override;

  // The reader's calls. A type 2 message's parties are not checked: its
  // record's bytes are.
  bool wants_parties() const noexcept override { return false; }
  void noted(const PacketNote& note, std::int64_t byte, std::optional<std::int64_t> message,
             std::string_view text) noexcept override;
  void type2_header(std::span<const unsigned char, TYPE2_HEADER_SIZE> bytes) noexcept override;
  void type2_record(std::int64_t number, std::int64_t offset,
                    std::string_view bytes) noexcept override;
  void text_bytes(std::string_view bytes) noexcept override;
  void text_begins(std::int64_t offset) noexcept override;
  void text_cut(std::int64_t file_size) noexcept override;
  void type2_end(std::int64_t offset, std::string_view marker, std::int64_t behind,
                 std::optional<std::int64_t> first_not_zero) noexcept override;

  // The findings written so far.
  std::uint64_t findings() const noexcept { return count_; }

 private:
  // Runs a step of the check, which may throw std::bad_alloc: then the
  // writer fails, and does nothing more.
  template <typename Step>
  void guarded(Step&& step) noexcept;
  // Writes the findings gathered, and forgets them.
  void write_found();
  // The text of the message in hand has ended: what its checks find at
  // its end.
  void end_message();
  // A chunk of a text, as the hooks get it.
  void take_chunk(const char* text, std::int16_t length);
  // The checks of a type 3 message as a conversion takes it.
  void check_type3_message(const PacketHeader& packet, const MessageHeader& message);

  CheckOutput output_;
  PacketDiagnostics& diagnostics_;
  std::string file_;  // the name as the findings give it
  std::string line_;  // what is written next
  CheckFindings found_;
  std::uint64_t count_ = 0;
  CheckSummary summary_;
  Type2Header type2_header_{};
  // The message in hand: its number, and the checks of its text.
  std::uint32_t message_ = 0;
  std::optional<std::uint64_t> text_offset_;  // of a type 2 message whose record was whole
  std::optional<MessageTextChecks> text_checks_;
  CharsetCheck charset_;
  bool charset_begun_ = false;
  std::optional<std::uint64_t> chunk_offset_;  // where the hooks' first chunk begins
  std::optional<std::int64_t> cut_at_;         // where the file ends inside the text
  bool ended_in_text_ = false;                 // the file ended inside a text
  // A type 3 packet's origin and destination, as the conversion takes them.
  NodeAddress packet_origin_{};
  std::optional<NodeAddress> packet_destination_;
};

// The exit status of lumeno --check where a packet has a finding: beside the
// statuses of the packet processing (0 to 9), and none of them.
inline constexpr int CHECK_FINDINGS_STATUS = 10;
