// Texts decoded from the character set that a message names into the one
// of the locale (or into UTF-8), with iconv behind an object: chunk by
// chunk, or through a table that iconv fills for a character set of single
// bytes; bytes that do not decode and what iconv writes that is no UTF-8
// shown as \xNN, a UTF-7 decoder back in its initial state behind a bad
// byte.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "byte_forms.h"

// Decodes the texts of a message, chunk by chunk: a character that a
// chunk's end cuts is decoded with the chunk that follows. Every byte
// sequence that does not decode, and every byte of what iconv writes that
// is no part of a valid UTF-8 sequence (RFC 3629: iconv passes sequences
// above U+10FFFF and of five or six bytes), is shown as \xNN (two
// upper-case hexadecimal digits a byte), never dropped; so the decoding
// into UTF-8 is valid UTF-8. Control characters are written as they are:
// the caller shows them in the form its output asks for. Where the target
// is no form of UTF-8, a character that it cannot hold is shown as the
// \xNN of its UTF-8 bytes; the target must hold ASCII as ASCII, as the
// character set of every locale does.
//
// After a byte that does not decode, decoding goes on behind it in the
// state that the character set is in, as ISO 2022 designations stay in
// force up to the next escape sequence; but a UTF-7 decoder goes back to
// direct characters, since a bad byte ends a base64 run (RFC 2152) and the
// run's state would turn every later byte into one that does not decode.
//
// A character set of single bytes is decoded through a table of what each
// byte becomes, which iconv fills when the decoder is made: so iconv alone
// says what a byte means, and converts nothing after. A set is taken for
// one of single bytes where each byte on its own gives a whole character or
// an error, with nothing held back for the bytes behind it and nothing to
// write at the text's end, and all 256 bytes in one text give what they
// give one by one (CP1255 holds a letter back for the points that may
// follow it: it is no such set). Every other set, of several bytes a
// character or of shift states, goes through iconv chunk by chunk.
// True for the names of UTF-8 ("UTF-8" and "UTF8", the letters in either
// case).
bool charset_is_utf8(const char* name) noexcept;

class CharsetDecoder {
 public:
  // How the bytes are converted: a character set of single bytes through
  // its table, or every set by iconv alone (the plain reference of the
  // table, and a decoder that only tells whether iconv knows the sets).
  enum class Conversion { by_table_where_possible, by_iconv_alone };

  // A decoder from the character set that iconv knows as `from` into the
  // one it knows as `to` (the locale's, nl_langinfo(CODESET), or "UTF-8").
  // It is not open where iconv knows either not, or memory is exhausted.
  CharsetDecoder(const char* from, const char* to,
                 Conversion conversion = Conversion::by_table_where_possible) noexcept;
  ~CharsetDecoder();
  CharsetDecoder(const CharsetDecoder&) = delete;
  CharsetDecoder& operator=(const CharsetDecoder&) = delete;

  bool is_open() const noexcept { return to_utf8_.has_value(); }

  // What each byte decodes into, where the character set is one of single
  // bytes; else nullptr.
  const ByteForms* byte_forms() const noexcept { return byte_forms_.get(); }

  // Adds `count` to the bytes shown as \xNN: of a text decoded through
  // byte_forms() elsewhere.
  void count_undecodable(std::uint64_t count) noexcept { undecodable_ += count; }

  // Appends the decoding of the `size` bytes at `bytes` to `out`; the bytes
  // of a character that they end inside are kept for the next call. False
  // when memory is exhausted, with `out` holding part of the decoding. Of
  // an open decoder only, as finish.
  bool decode(const char* bytes, std::size_t size, std::string& out) noexcept;

  // Ends a text: bytes kept of a character that it ended inside are shown
  // as \xNN, and the decoder is ready for the next text. False when memory
  // is exhausted.
  bool finish(std::string& out) noexcept;

  // The bytes shown as \xNN since the decoder was made.
  std::uint64_t undecodable_bytes() const noexcept { return undecodable_; }

  // Where in the text in hand, or the one that finish ended last (its
  // bytes handed to decode, counted from 0), the first byte lies that is
  // shown as \xNN: a byte that does not decode, exactly; for what iconv
  // writes that is no UTF-8, the first byte of the input that it converted
  // at once. None while there is none.
  std::optional<std::uint64_t> first_undecodable() const noexcept { return first_undecodable_; }

 private:
  // The bytes of `input`, decoded into `out`; `last` where the text ends
  // with them, else an incomplete character at their end is kept.
  void convert(const char* input, std::size_t size, bool last, std::string& out);
  // Appends what iconv wrote into UTF-8, converted into the target; a byte
  // that is no part of a valid sequence is shown as \xNN.
  void put_utf8(const char* bytes, std::size_t size, std::uint64_t at, std::string& out);
  // Appends valid UTF-8 converted into the target.
  void put_target(const char* bytes, std::size_t size, std::string& out);
  // A text begins where finish ended the last one.
  void begin_text() noexcept;
  // Shows a byte as \xNN and counts it; `at` is where it comes from in the
  // text in hand.
  void put_undecodable(unsigned char byte, std::uint64_t at, std::string& out);
  // Decodes through byte_forms_, counting the bytes shown as \xNN and
  // keeping where the first of them lies.
  void decode_by_table(const char* bytes, std::size_t size, std::string& out);
  // Fills byte_forms_ where the character set is one of single bytes.
  // Throws std::bad_alloc when memory is exhausted.
  void read_single_bytes();
  // What iconv makes of `byte` alone, from the initial state, into `out`;
  // false where it holds something back or has something to write at the
  // end, or the byte begins a longer sequence.
  bool decode_alone(unsigned char byte, std::string& out);

  std::optional<iconv_t> to_utf8_;    // from the message's character set into UTF-8
  std::optional<iconv_t> from_utf8_;  // from UTF-8 into a target that is not UTF-8
  // The character set goes back to its initial state after a bad byte.
  bool resets_after_error_ = false;
  std::uint64_t undecodable_ = 0;
  // The bytes of the text in hand before those of the conversion under
  // way, and where in the text the first one shown as \xNN lies.
  std::uint64_t text_offset_ = 0;
  std::optional<std::uint64_t> first_undecodable_;
  bool text_ended_ = false;  // finish ended the text; the next begins with the next call
  // The start of a character that the last chunk ended inside.
  char carry_[16] = {};
  std::size_t carry_size_ = 0;
  std::string joined_;  // the carried bytes and the chunk behind them
  std::unique_ptr<ByteForms> byte_forms_;
};
