// lumeno --json: the packet as JSON Lines (one object per line, UTF-8): the
// packet header, each message, and a last object with the count and the
// status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "packet_records.h"
#include "packet_status.h"
#include "text_decoding.h"

class JsonLines {
 public:
  // `unnamed_charset` as for TextDecoding.
  explicit JsonLines(const char* unnamed_charset) noexcept : decoding_(unnamed_charset) {}

  // The object of the packet header. False when memory is exhausted.
  bool packet_header(const char* packet_name, const PacketHeader* header) noexcept;
  // The start of a message's object, numbered `number`, up to its text,
  // and the first chunk of that. False when memory is exhausted.
  bool message_start(std::int32_t number, const PacketHeader* packet, const MessageHeader* message,
                     const char* text, std::int16_t length) noexcept;
  // A further chunk of the text.
  bool message_text(const char* text, std::int16_t length) noexcept;
  // The end of the message's object.
  bool message_end() noexcept;
  // The last object: the count of messages and the run's final status.
  static void run_end(std::int32_t count, PacketStatus status) noexcept;

 private:
  // Appends the chunk's text, decoded and escaped, to the string that
  // message_start opened.
  bool put_text(const char* text, std::int16_t length) noexcept;
  void write_out() noexcept;

  TextDecoding decoding_;
  std::string decoded_;  // one chunk's UTF-8
  std::string line_;     // what is written next
  bool in_text_ = false;
};
