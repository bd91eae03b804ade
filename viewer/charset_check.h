// The check of FTS-5003 that a message's text is in the character set that
// its first CHRS or CODEPAGE line names: the text is decoded by the
// listing's decoder (CharsetDecoder), and the bytes that do not decode are
// a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "charset_decoder.h"
#include "charset_names.h"
#include "check_findings.h"
#include "packet_records.h"

class CharsetCheck {
 public:
  CharsetCheck() noexcept = default;

  // Begins the text of `message`, whose first byte lies at `text_offset`:
  // it is checked where its first CHRS or CODEPAGE line names a character
  // set that iconv knows; others are not. Throws std::bad_alloc when
  // memory is exhausted, as take and finish do.
  void begin(const MessageHeader& message, std::uint64_t text_offset);

  // The next bytes of the text, in the order of the file.
  void take(const char* bytes, std::size_t size);

  // After the text's last byte: a finding of message `message` where bytes
  // of it did not decode, at the first of them.
  void finish(std::uint32_t message, CheckFindings& out);

 private:
  // The decoder of the last character set named, kept for the messages
  // behind it that name the same; none where iconv does not know it.
  std::unique_ptr<CharsetDecoder> decoder_;
  char decoder_from_[CHARSET_NAME_ROOM] = {};
  bool checking_ = false;  // the text in hand is checked
  std::uint64_t text_offset_ = 0;
  std::uint64_t undecodable_before_ = 0;
  // The CHRS or CODEPAGE line's word, and which of the two it is.
  std::string word_;
  bool code_page_ = false;
  std::string decoded_;  // what the decoder writes, which no one reads
};
