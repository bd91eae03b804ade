// lumeno --summary: one line per message, its columns cut to fit 80
// columns: number, date, From, To, area (or "netmail"), subject and the
// size of the text in bytes.
#pragma once

#include <cstdint>
#include <string>

#include "packet_records.h"
#include "visible_bytes.h"

class SummaryListing {
 public:
  explicit SummaryListing(OutputForm form) noexcept : form_(form) {}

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
  std::string line_;  // the columns before the size
  std::uint64_t text_size_ = 0;
  bool failed_ = false;  // memory ran out for the line
};
