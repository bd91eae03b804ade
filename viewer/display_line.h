// Cutting a text into display lines of a fixed width.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_words.h"

inline constexpr int DISPLAY_WIDTH = 80;

// A display line is always the first `size` characters of the text where it
// is cut; `next` is where the following line begins.
struct DisplayCut {
  std::size_t size;
  const char* next;
};

namespace display_detail {

// Behind the last character in [from, end) of `start` that is a blank, if
// `blank`, or that is none; `from` if there is no such character. Eight
// characters are looked at in one step, with no branch for each: where
// words are short and blanks run in varying numbers, a branch per
// character is often mispredicted. The loop at the end alone is the plain
// reference, which the portable build runs.
inline std::size_t behind_last(const char* start, std::size_t from, std::size_t end,
                               bool blank) noexcept {
  while (byte_words::TRICKS && end - from >= 16) {
    unsigned found = pkt_blank_mask_16(start + end - 16);
    if (!blank) found ^= 0xFFFFu;
    if (found != 0) return end - 16 + static_cast<std::size_t>(32 - std::countl_zero(found));
    end -= 16;
  }
  while (byte_words::TRICKS && end - from >= 8) {
    std::uint64_t found = pkt_blank_bytes(pkt_load_le64(start + end - 8));
    if (!blank) found ^= BYTE_HIGH_BITS;
    if (found != 0)
      return end - 8 + static_cast<std::size_t>((63 - std::countl_zero(found)) / 8) + 1;
    end -= 8;
  }
  while (end > from && (start[end - 1] == ' ') != blank) --end;
  return end;
}

// The first character at or behind `at` that is no blank. `known` lies at
// or before the text's NUL: eight characters at a step are read only before
// it, one at a time behind it, up to the NUL at the latest.
inline const char* after_blanks(const char* at, const char* known) noexcept {
  while (byte_words::TRICKS && known - at >= 8) {
    const std::uint64_t others = pkt_blank_bytes(pkt_load_le64(at)) ^ BYTE_HIGH_BITS;
    if (others != 0) return at + std::countr_zero(others) / 8;
    at += 8;
  }
  while (*at == ' ') ++at;
  return at;
}

}  // namespace display_detail

// The cut of a line that holds no CR among its first `limit` characters
// (1 to DISPLAY_WIDTH), with a character or the text's NUL behind them: it
// wraps at the last blank that fits, or cuts a longer word. The text is
// known to go on up to `known`, at or before its NUL and not before
// start + limit. Inline, as cut_display_line: the viewer's chunk loop cuts
// with it too.
inline DisplayCut cut_at_width(const char* start, std::size_t limit, const char* known) noexcept {
  const char* at = start + limit;
  // The line fits exactly; the blanks behind it are dropped.
  if (*at == ' ') return {limit, display_detail::after_blanks(at, known)};
  // Wrap at the last blank behind the first character, dropping the blanks
  // before it too, but never the first character.
  const std::size_t behind_blank = display_detail::behind_last(start, 1, limit, true);
  if (behind_blank > 1) {
    const std::size_t blank = behind_blank - 1;
    return {display_detail::behind_last(start, 1, blank, false), start + blank + 1};
  }
  // A blank and a word too long for the line: the line takes one more
  // character, so that it shows more than the blank alone.
  if (start[0] == ' ' && *at != '\0') return {limit + 1, at + 1};
  return {limit, at};
}

// Cuts the next display line of the non-empty text at `start`, whose NUL
// stands `length` characters behind it: the line ends at a CR, wraps at the
// last blank that fits, or cuts a longer word, and holds at most width + 1
// characters (width is taken between 1 and DISPLAY_WIDTH).
// Inline: the viewer cuts every line of every text with it.
inline DisplayCut cut_display_line(const char* start, std::size_t length, int width) noexcept {
  const auto limit = static_cast<std::size_t>(std::clamp(width, 1, DISPLAY_WIDTH));
  // The characters up to the width: the scans never look behind the text's
  // NUL.
  const std::size_t taken = std::min(length, limit);
  // A CR ends the line; it is not part of it, and blanks before it stay.
  if (const void* cr = std::memchr(start, '\r', taken)) {
    const auto size = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    return {size, start + size + 1};
  }
  if (taken < limit) return {taken, start + taken};  // the text ended
  return cut_at_width(start, limit, start + length);
}

// The next display line of the text at *cursor (IN/OUT), as cut_display_line
// cuts it, in the operation's storage until its next call; *cursor moves to
// where the following line begins. An empty line when there is no cursor or
// the text has ended.
const char* next_display_line(const char** cursor, int width) noexcept;
