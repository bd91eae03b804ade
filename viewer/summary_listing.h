// lumeno --summary: one line per message, its columns cut to fit 80
// columns: number, date, From, To, area (or "netmail"), subject and the
// size of the text in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "message_decoding.h"
#include "packet_records.h"
#include "visible_form.h"

class SummaryListing {
 public:
  // The columns of the packet's texts are shown in `form`, in a visible
  // one cut by the columns that their characters take. Where `decoding`
  // is given (on a terminal, and with --decode), the names and the subject
  // of a message that it decodes are decoded and shown in its form.
  explicit SummaryListing(OutputForm form, MessageDecoding* decoding = nullptr) noexcept
      : form_(form), decoding_(decoding) {}

  // Takes the columns of a message, numbered `number`, and the first chunk
  // of its text.
  void message_start(std::int32_t number, const PacketHeader* packet, const MessageHeader* message,
                     const char* text, std::int16_t length) noexcept;
  // Counts a further chunk.
  void message_text(const char* text, std::int16_t length) noexcept;
  // Writes the message's line.
  void message_end() noexcept;

 private:
  OutputForm form_;
  MessageDecoding* decoding_;
  std::string line_;  // the columns before the size, as they are shown
  std::uint64_t text_size_ = 0;
  bool failed_ = false;  // memory ran out for the line
};
