// lumeno --json: the packet as JSON Lines (one object per line, UTF-8): the
// packet header, each message, and a last object with the count and the
// status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lumeno_writer.h"
#include "packet_records.h"
#include "packet_status.h"
#include "text_decoding.h"

class JsonLines final : public LumenoWriter {
 public:
  // `unnamed_charset` as for TextDecoding.
  explicit JsonLines(const char* unnamed_charset) noexcept : decoding_(unnamed_charset) {}

  // The object of the packet header.
  void packet_header(const char* packet_name, const PacketHeader& header) noexcept override;
  // The start of a message's object, numbered `number`, up to its text,
  // and the first chunk of that.
  void message_start(std::int32_t number, const PacketHeader& packet, const MessageHeader& message,
                     char* text, std::int16_t length) noexcept override;
  // A further chunk of the text.
  void message_text(char* text, std::int16_t length) noexcept override;
  // The end of the message's object.
  void message_end() noexcept override;
  // The last object: the count of messages and the run's final status. A
  // line that a failure cut short is ended first, so that the last object
  // stands on a line of its own.
  void run_end(std::int32_t count, PacketStatus status) noexcept override;

 private:
  // Appends the chunk's text, decoded and escaped, to the string that
  // message_start opened.
  bool put_text(const char* text, std::int16_t length) noexcept;
  void write_out() noexcept;

  TextDecoding decoding_;
  std::string decoded_;  // one chunk's UTF-8
  std::string line_;     // what is written next
  bool in_text_ = false;
  bool line_open_ = false;  // a line is written in part
};

// The last object of the JSON lines: the count of messages and the run's
// final status.
void print_json_end(std::int32_t count, PacketStatus status) noexcept;
