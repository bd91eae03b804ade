// The listing: the packet header, then each message's header lines and its
// text in display lines of 80 columns, then the count line, which ends the
// summary too.
#pragma once

#include <cstdint>
#include <memory>

#include "lumeno_writer.h"
#include "message_decoding.h"
#include "text_layout.h"
#include "visible_form.h"

class ListingWriter final : public LumenoWriter {
 public:
  // A listing in `form`; `decoding` where the run decodes the texts of
  // messages, else none.
  ListingWriter(OutputForm form, std::unique_ptr<MessageDecoding> decoding) noexcept
      : layout_(form), decoding_(std::move(decoding)) {}

  void packet_header(const char* packet_name, const PacketHeader& header) noexcept override;
  void message_start(std::int32_t number, const PacketHeader& packet, const MessageHeader& message,
                     char* text, std::int16_t length) noexcept override;
  void message_text(char* text, std::int16_t length) noexcept override;
  void message_end() noexcept override;
  void run_end(std::int32_t count, PacketStatus status) noexcept override;

 private:
  // Takes the decoding's failure as the writer's.
  void note_decoding() noexcept;

  // Cuts each message's text into display lines, in the run's output form.
  TextLayout layout_;
  std::unique_ptr<MessageDecoding> decoding_;
};

// The count line and, for a status other than PS_OK and PS_END_OF_PKT, the
// error report, with which the listing and the summary end.
void print_count_line(std::int32_t count, PacketStatus status) noexcept;
