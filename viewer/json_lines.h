// lumeno --json: the packet as JSON Lines (one object per line, UTF-8): the
// packet header, each message, and a last object with the count and the
// status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "json_line.h"
#include "json_text.h"
#include "lumeno_writer.h"
#include "packet_records.h"
#include "packet_status.h"
#include "text_decoding.h"

class JsonLines final : public LumenoWriter {
 public:
  // The longest text whose bytes are given in base64 beside it where some
  // do not decode: memory stays bounded whatever the text.
  static constexpr std::size_t TEXT_BASE64_MAX = std::size_t{1024} * 1024;
  // The lines are written in pieces of about this size, the lines of
  // several messages together, or a part of a long one.
  static constexpr std::size_t WRITE_SIZE = std::size_t{64} * 1024;

  // `unnamed_charset` as for TextDecoding; `escapes` what of UTF-8 the
  // lines carry as it stands.
  JsonLines(const char* unnamed_charset, JsonEscapes escapes) noexcept
      : decoding_(unnamed_charset, escapes), escapes_(escapes) {}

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
  // Keeps a chunk's bytes for the text's base64, as long as the text may
  // hold bytes that do not decode and is not too long.
  void keep_raw_text(const char* text, std::size_t size) noexcept;
  // What the last hook gathered is part of the output, written out once
  // the pieces held reach WRITE_SIZE; what a failed hook gathered is not
  // (the next hook drops it, and so does the run's end).
  void commit() noexcept;
  // Writes out what is committed.
  void write_out() noexcept;

  TextDecoding decoding_;
  JsonEscapes escapes_;
  std::string decoded_;        // one chunk's UTF-8
  JsonLine line_;              // what is written next
  std::size_t committed_ = 0;  // of line_, what the hooks have committed
  bool in_text_ = false;
  bool line_open_ = false;  // a line is written in part
  // The bytes of the object's texts that the escapes showed as \xNN.
  std::uint64_t unshown_ = 0;
  // The undecodable bytes of the object before its text.
  std::uint64_t text_undecodable_before_ = 0;
  std::string raw_text_;  // the text's bytes so far
  bool raw_text_kept_ = false;
};

// The last object of the JSON lines: the count of messages and the run's
// final status.
void print_json_end(std::int32_t count, PacketStatus status) noexcept;
