// The check that a text decodes in the character set its message names.
#include "charset_check.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "decimal_text.h"

namespace {

// The most that a chunk of a text grows in decoding into UTF-8.
constexpr std::size_t DECODED_ROOM = 4 * 4096 + 64;

}  // namespace

void CharsetCheck::begin(const MessageHeader& message, std::uint64_t text_offset) {
  checking_ = false;
  const std::optional<CharsetIdentifier> identifier = message_charset(message.extensions.get());
  char from[CHARSET_NAME_ROOM];
  if (!identifier || !iconv_charset_name(*identifier, from)) return;
  if (std::strcmp(from, decoder_from_) != 0) {
    // A decoder that does not open sets errno as iconv_open does: ENOMEM
    // where memory ran out, which is no unknown character set.
    const int error_before = errno;
    errno = 0;
    decoder_.reset(new CharsetDecoder(from, "UTF-8"));
    const bool out_of_memory = !decoder_->is_open() && errno == ENOMEM;
    errno = error_before;
    if (out_of_memory) throw std::bad_alloc();
    std::memcpy(decoder_from_, from, sizeof from);
  }
  if (!decoder_->is_open()) return;
  word_.assign(identifier->word);
  code_page_ = identifier->code_page;
  decoded_.reserve(DECODED_ROOM);
  text_offset_ = text_offset;
  undecodable_before_ = decoder_->undecodable_bytes();
  checking_ = true;
}

void CharsetCheck::take(const char* bytes, std::size_t size) {
  if (!checking_) return;
  decoded_.clear();
  if (!decoder_->decode(bytes, size, decoded_)) throw std::bad_alloc();
}

void CharsetCheck::finish(std::uint32_t message, CheckFindings& out) {
  if (!checking_) return;
  checking_ = false;
  decoded_.clear();
  if (!decoder_->finish(decoded_)) throw std::bad_alloc();
  const std::uint64_t count = decoder_->undecodable_bytes() - undecodable_before_;
  if (count == 0) return;
  const std::uint64_t at = decoder_->first_undecodable().value_or(0);
  char digits[DECIMAL_DIGITS_MAX];
  std::string detail(digits, pkt_write_decimal(count, digits));
  detail +=
      count == 1 ? " byte of the text does not decode as " : " bytes of the text do not decode as ";
  append_quoted_bytes(detail, word_);
  detail +=
      code_page_ ? ", the code page that its CODEPAGE line names" : ", which its CHRS line names";
  add_finding(out, text_offset_ + at, message, "text", *find_check_rule("charset-decode"), detail);
}
