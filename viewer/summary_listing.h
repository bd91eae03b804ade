// lumeno --summary: one line per message, its columns cut to fit 80
// columns: number, date, From, To, area (or "netmail"), subject and the
// size of the text in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lumeno_writer.h"
#include "message_decoding.h"
#include "packet_records.h"
#include "visible_form.h"

class SummaryListing final : public LumenoWriter {
 public:
  // The columns of the packet's texts are shown in `form`, in a visible
  // one cut by the columns that their characters take. Where `decoding`
  // is given (on a terminal, and with --decode), the names and the subject
  // of a message that it decodes are decoded and shown in its form.
  explicit SummaryListing(OutputForm form,
                          std::unique_ptr<MessageDecoding> decoding = nullptr) noexcept
      : form_(form), decoding_(std::move(decoding)) {}

  // The summary has no lines for the packet header.
  void packet_header(const char*, const PacketHeader&) noexcept override {}
  // Takes the columns of a message, numbered `number`, and the first chunk
  // of its text.
  void message_start(std::int32_t number, const PacketHeader& packet, const MessageHeader& message,
                     char* text, std::int16_t length) noexcept override;
  // Counts a further chunk.
  void message_text(char* text, std::int16_t length) noexcept override;
  // Writes the message's line.
  void message_end() noexcept override;
  // The listing's count line and error report.
  void run_end(std::int32_t count, PacketStatus status) noexcept override;

 private:
  OutputForm form_;
  std::unique_ptr<MessageDecoding> decoding_;
  std::string line_;  // the columns before the size, as they are shown
  std::uint64_t text_size_ = 0;
};
