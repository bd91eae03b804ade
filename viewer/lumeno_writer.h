// What a run of lumeno writes, in the one form that it asks for: the
// listing, the summary or the JSON lines. The hooks hand every call of the
// loop to the run's writer, and the run ends with the writer's end.
#pragma once

#include <cstdint>

#include "packet_records.h"
#include "packet_status.h"

class LumenoWriter {
 public:
  LumenoWriter() noexcept = default;
  LumenoWriter(const LumenoWriter&) = delete;
  LumenoWriter& operator=(const LumenoWriter&) = delete;
  virtual ~LumenoWriter() = default;

  // The packet header of the packet `packet_name`.
  virtual void packet_header(const char* packet_name, const PacketHeader& header) noexcept = 0;
  // A message, numbered `number` (from 1 over the run), and the first chunk
  // of its text (length bytes, possibly ending with the text's NUL);
  // text[length] may be written.
  virtual void message_start(std::int32_t number, const PacketHeader& packet,
                             const MessageHeader& message, char* text,
                             std::int16_t length) noexcept = 0;
  // A further chunk of the same text.
  virtual void message_text(char* text, std::int16_t length) noexcept = 0;
  // The message's text has ended.
  virtual void message_end() noexcept = 0;
  // The end of the run, `count` messages listed and `status` its final
  // status: the count line and the error report, or the last JSON object.
  virtual void run_end(std::int32_t count, PacketStatus status) noexcept = 0;

  // The writer's first failure, which ends the run: PS_NO_MEMORY where
  // memory ran out; PS_OK while there is none. Nothing is written after
  // it but the run's end, and what was written before it stays as it was.
  PacketStatus failure() const noexcept { return failure_; }

 protected:
  // Keeps the first failure.
  void fail(PacketStatus status) noexcept {
    if (failure_ == PS_OK) failure_ = status;
  }

 private:
  PacketStatus failure_ = PS_OK;
};
