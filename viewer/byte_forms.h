// What each of the 256 bytes of a character set of single bytes becomes in
// a form of the output (its decoding, the decoding's visible form, its
// JSON escapes), as a table: a text in such a character set is written a
// byte at a time from it, with no conversion of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "byte_words.h"
#include "visible_form.h"

struct ByteForms {
  // The most bytes that the form of one byte takes.
  static constexpr std::size_t ROOM = 16;

  // The form of each byte, of `size` bytes, of which `undecodable` stand
  // for bytes of the text that are shown as \xNN.
  alignas(ROOM) char bytes[256][ROOM] = {};
  std::uint8_t size[256] = {};
  std::uint8_t undecodable[256] = {};
  // Of a form of at most WORD_FORM_MAX bytes, its bytes and its size in
  // the highest byte, as a little-endian number: so that one load and one
  // store (pkt_store_le64) write it.
  static constexpr std::size_t WORD_FORM_MAX = 7;
  std::uint64_t words[256] = {};
  // The longest form.
  std::size_t longest = 0;
  // Some form shows a byte as \xNN.
  bool shows_undecodable = false;
  // Each of printable ASCII, TAB, LF and CR is its own form.
  bool keeps_ascii = true;
  // Each byte of printable ASCII but the quotation mark and the backslash
  // is its own form, as in a JSON string.
  bool keeps_json_ascii = true;

  // Sets the form of `byte`; false where it is longer than ROOM.
  bool set(unsigned char byte, std::string_view form, unsigned shown_undecodable) noexcept {
    if (form.size() > ROOM || shown_undecodable > 0xFF) return false;
    std::memcpy(bytes[byte], form.data(), form.size());
    size[byte] = static_cast<std::uint8_t>(form.size());
    undecodable[byte] = static_cast<std::uint8_t>(shown_undecodable);
    if (form.size() > longest) longest = form.size();
    std::uint64_t word = std::uint64_t{form.size()} << 56;
    for (std::size_t i = 0; i < form.size() && i < WORD_FORM_MAX; ++i)
      word |= std::uint64_t{static_cast<unsigned char>(form[i])} << (8 * i);
    words[byte] = word;
    if (shown_undecodable > 0) shows_undecodable = true;
    const bool own = form.size() == 1 && static_cast<unsigned char>(form[0]) == byte;
    const bool printable = byte >= 0x20 && byte < 0x7F;
    if (!own && (printable || byte == '\t' || byte == '\n' || byte == '\r')) keeps_ascii = false;
    if (!own && printable && byte != '"' && byte != '\\') keeps_json_ascii = false;
    return true;
  }

  // The room that write needs for `count` bytes.
  std::size_t room_for(std::size_t count) const noexcept { return count * longest + ROOM; }

  // Writes the forms of the `count` bytes at `text` at `out`, which has
  // room_for(count) bytes: each form is copied as ROOM bytes, and the next
  // one over its tail; where the forms keep ASCII, sixteen bytes of it are
  // copied at once. Yields the end of the forms, and adds the bytes shown
  // as \xNN to `shown_undecodable`.
  // Where the forms are at most WORD_FORM_MAX bytes, each is written as a
  // word (ROOM bytes are room for one).
  char* write(const char* text, std::size_t count, char* out,
              std::uint64_t& shown_undecodable) const noexcept {
    if (keeps_ascii) return write_keeping<Kept::text_ascii>(text, count, out, shown_undecodable);
    if (keeps_json_ascii)
      return write_keeping<Kept::json_ascii>(text, count, out, shown_undecodable);
    return write_keeping<Kept::none>(text, count, out, shown_undecodable);
  }

 private:
  // The bytes whose runs of sixteen are copied whole.
  enum class Kept { none, text_ascii, json_ascii };

  template <Kept Runs>
  char* write_keeping(const char* text, std::size_t count, char* out,
                      std::uint64_t& shown_undecodable) const noexcept {
    if (byte_words::TRICKS && longest <= WORD_FORM_MAX)
      return shows_undecodable ? write_in<Runs, true, true>(text, count, out, shown_undecodable)
                               : write_in<Runs, true, false>(text, count, out, shown_undecodable);
    return shows_undecodable ? write_in<Runs, false, true>(text, count, out, shown_undecodable)
                             : write_in<Runs, false, false>(text, count, out, shown_undecodable);
  }

  template <Kept Runs, bool AsWords, bool Counting>
  char* write_in(const char* text, std::size_t count, char* out,
                 std::uint64_t& shown_undecodable) const noexcept {
    std::uint64_t undecodable_bytes = 0;
    const auto one = [&](std::size_t i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (AsWords) {
        const std::uint64_t word = words[byte];
        pkt_store_le64(out, word);
        out += word >> 56;
      } else {
        std::memcpy(out, bytes[byte], ROOM);
        out += size[byte];
      }
      if (Counting) undecodable_bytes += undecodable[byte];
    };
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
      if ((Runs == Kept::text_ascii && pkt_text_ascii_16(text + i)) ||
          (Runs == Kept::json_ascii && pkt_json_stop(text + i, 16) == 16)) {
        std::memcpy(out, text + i, 16);
        out += 16;
        continue;
      }
      for (std::size_t k = 0; k < 16; ++k) one(i + k);
    }
    for (; i < count; ++i) one(i);
    shown_undecodable += undecodable_bytes;
    return out;
  }
};

// The forms of `decoded` (what each byte decodes into) shown in `form` at
// `place`; none where one is longer than ByteForms::ROOM. Throws
// std::bad_alloc when memory is exhausted.
std::unique_ptr<ByteForms> visible_byte_forms(const ByteForms& decoded, OutputForm form,
                                              VisiblePlace place);
