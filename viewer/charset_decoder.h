// Texts decoded from the character set that a message names into the one
// of the locale (or into UTF-8), with iconv.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What becomes of the control characters of a decoded text.
enum class ControlForm {
  visible,  // shown as the terminal-safety rule of visible_bytes.h shows them
  kept      // written as they are, for a caller that escapes them itself
};

// Decodes the texts of a message, chunk by chunk: a character that a
// chunk's end cuts is decoded with the chunk that follows. Every byte
// sequence that does not decode is shown as \xNN (two upper-case
// hexadecimal digits a byte), never dropped. In ControlForm::visible, the
// control characters after decoding, C0 but TAB, LF and the CR that ends a
// line of a text (^@ to ^_), DEL
// (^?) and U+0080 to U+009F (\xC2\x80 to \xC2\x9F, the bytes of their UTF-8
// form), are shown visibly. Where the target is no form of UTF-8, a
// character that it cannot hold is shown as the \xNN of its UTF-8 bytes;
// the target must hold ASCII as ASCII, as the character set of every
// locale does.
class CharsetDecoder {
 public:
  // A decoder from the character set that iconv knows as `from` into the
  // one it knows as `to` (the locale's, nl_langinfo(CODESET), or "UTF-8").
  // It is not open where iconv knows either not, or memory is exhausted.
  CharsetDecoder(const char* from, const char* to, ControlForm controls) noexcept;
  ~CharsetDecoder();
  CharsetDecoder(const CharsetDecoder&) = delete;
  CharsetDecoder& operator=(const CharsetDecoder&) = delete;

  bool is_open() const noexcept { return to_utf8_.has_value(); }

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

 private:
  // The bytes of `input`, decoded into `out`; `last` where the text ends
  // with them, else an incomplete character at their end is kept.
  void convert(const char* input, std::size_t size, bool last, std::string& out);
  // Appends UTF-8 that iconv wrote, its control characters in the form
  // asked for, and converted into the target.
  void put_utf8(const char* bytes, std::size_t size, std::string& out);
  // Appends UTF-8 in the form asked for into the target.
  void put_target(const char* bytes, std::size_t size, std::string& out);

  std::optional<iconv_t> to_utf8_;    // from the message's character set into UTF-8
  std::optional<iconv_t> from_utf8_;  // from UTF-8 into a target that is not UTF-8
  ControlForm controls_;
  std::uint64_t undecodable_ = 0;
  // The start of a character that the last chunk ended inside.
  char carry_[16] = {};
  std::size_t carry_size_ = 0;
  std::string joined_;  // the carried bytes and the chunk behind them
};
