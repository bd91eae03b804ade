// The texts of a header and its message decoded into UTF-8 for the JSON
// lines: from the character set that the header's first CHRS or CODEPAGE
// line names; where it names none, or one that iconv does not know, from
// the character set of the command line where one is given; else the bytes
// that are valid UTF-8 stay so and every other byte is read as CP437.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "byte_forms.h"
#include "charset_decoder.h"
#include "charset_names.h"
#include "json_text.h"
#include "packet_records.h"

class TextDecoding {
 public:
  // `unnamed_charset` is the iconv name for texts whose header names no
  // character set that iconv knows; nullptr for none. `escapes` are those
  // of the JSON strings into which the texts are escaped.
  TextDecoding(const char* unnamed_charset, JsonEscapes escapes) noexcept;

  // Chooses the character set of the header whose additional lines are
  // `lines`, for the texts decoded until the next choice, and starts the
  // count of their undecodable bytes.
  void choose(const ExtensionLine* lines) noexcept;

  // The identifier that the header's first CHRS or CODEPAGE line gives, as
  // it stands in the header's line; none where it gives none.
  const std::optional<CharsetIdentifier>& identifier() const noexcept { return identifier_; }

  // The iconv name of the character set chosen; nullptr for the reading as
  // UTF-8 and CP437.
  const char* charset() const noexcept { return named_chosen_ ? named_->name : nullptr; }

  // True where a text may hold bytes that do not decode: a character set
  // is chosen (the reading as UTF-8 and CP437 decodes every byte, but where
  // iconv lacks CP437).
  bool may_leave_undecodable() const noexcept { return named_chosen_ || !cp437_.is_open(); }

  // Appends the UTF-8 of the `size` bytes at `bytes` to `out`, control
  // characters kept as they are; a character that their end cuts is decoded
  // with the bytes of the next call. False when memory is exhausted.
  bool decode(const char* bytes, std::size_t size, std::string& out) noexcept;
  // True where decode would append ASCII bytes as they are: read as UTF-8
  // and CP437, with nothing kept of a cut character.
  bool keeps_ascii() const noexcept { return !named_chosen_ && carry_size_ == 0; }
  // Ends a text: what was kept of a cut character is shown as \xNN.
  bool finish(std::string& out) noexcept;

  // Where the character set chosen is one of single bytes, the forms of
  // its bytes as the inside of a JSON string (append_json_text of what they
  // decode into), through which write_json writes its texts; else nullptr.
  const ByteForms* json_forms() const noexcept {
    return named_chosen_ ? named_->json.get() : nullptr;
  }
  // Writes the JSON forms of the `size` bytes at `bytes` at `out`, which
  // has json_forms()->room_for(size) bytes, and counts those shown as \xNN;
  // yields the end of what it wrote.
  char* write_json(const char* bytes, std::size_t size, char* out) noexcept;

  // The bytes shown as \xNN since the last choice.
  std::uint64_t undecodable_bytes() const noexcept;

  // True once memory ran out for opening a decoder: the texts would not be
  // decoded as the header asks.
  bool failed() const noexcept { return failed_; }

 private:
  // Makes the decoder of the named character set `name` the one in use,
  // reusing the one made for the header before where the name is the same.
  bool use_named(const char* name) noexcept;
  // The reading as UTF-8 and CP437 of `size` bytes, whose end is known
  // (`last`) or may cut a UTF-8 sequence, which is then kept.
  bool read_utf8_or_cp437(const char* bytes, std::size_t size, bool last,
                          std::string& out) noexcept;

  const char* unnamed_charset_;
  JsonEscapes escapes_;
  std::optional<CharsetIdentifier> identifier_;
  // The decoder of a character set that a header named, and the JSON forms
  // of its bytes, kept for the headers behind it that name the same: the
  // last NAMED_KEPT sets used, as a packet may name some in turn, and a
  // table costs some 256 conversions to make.
  struct Named {
    char name[CHARSET_NAME_ROOM] = {};
    std::unique_ptr<CharsetDecoder> decoder;
    std::unique_ptr<ByteForms> json;
    std::uint64_t last_used = 0;
  };
  static constexpr std::size_t NAMED_KEPT = 8;
  std::array<Named, NAMED_KEPT> kept_;
  std::uint64_t uses_ = 0;
  Named* named_ = nullptr;  // the one in use
  bool named_chosen_ = false;
  std::uint64_t undecodable_before_ = 0;
  // The bytes shown as \xNN by the reading as UTF-8 and CP437 where iconv
  // lacks CP437, since the last choice.
  std::uint64_t unread_ = 0;
  // CP437 decodes every byte, so this decoder never shows one as \xNN.
  CharsetDecoder cp437_;
  // The decoder of CP437 through its table, made for the first byte that
  // needs it: a run whose texts are all UTF-8 does not make it.
  std::unique_ptr<CharsetDecoder> cp437_table_;
  bool failed_ = false;
  // The start of a UTF-8 sequence that the last bytes ended inside.
  char carry_[4] = {};
  std::size_t carry_size_ = 0;
};
