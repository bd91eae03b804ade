// Cutting a text into display lines of a fixed width.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

inline constexpr int DISPLAY_WIDTH = 80;

// A display line is always the first `size` characters of the text where it
// is cut; `next` is where the following line begins.
struct DisplayCut {
  std::size_t size;
  const char* next;
};

// Cuts the next display line of the non-empty text at `start`, whose NUL
// stands `length` characters behind it: the line ends at a CR, wraps at the
// last blank that fits, or cuts a longer word, and holds at most width + 1
// characters (width is taken between 1 and DISPLAY_WIDTH).
// Inline: the viewer cuts every line of every text with it.
inline DisplayCut cut_display_line(const char* start, std::size_t length, int width) noexcept {
  const auto limit = static_cast<std::size_t>(std::clamp(width, 1, DISPLAY_WIDTH));
  // The characters up to the width, and whether one more follows: the scans
  // never look behind the text's NUL.
  const std::size_t present = std::min(length, limit + 1);
  const std::size_t taken = std::min(present, limit);
  // A CR ends the line; it is not part of it, and blanks before it stay.
  if (const void* cr = std::memchr(start, '\r', taken)) {
    const auto size = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    return {size, start + size + 1};
  }
  const char* at = start + taken;
  if (present < limit) return {taken, at};  // the text ended

  if (*at == ' ') {  // the line fits exactly; the blanks behind it are dropped
    while (*at == ' ') ++at;
    return {taken, at};
  }
  // Wrap at the last blank behind the first character, dropping the blanks
  // before it too, but never the first character.
  if (const void* found = memrchr(start + 1, ' ', taken - 1)) {
    const auto blank = static_cast<std::size_t>(static_cast<const char*>(found) - start);
    std::size_t end = blank;
    while (end > 1 && start[end - 1] == ' ') --end;
    return {end, start + blank + 1};
  }
  // A blank and a word too long for the line: the line takes one more
  // character, so that it shows more than the blank alone.
  if (start[0] == ' ' && *at != '\0') return {taken + 1, at + 1};
  return {taken, at};
}

// The next display line of the text at *cursor (IN/OUT), as cut_display_line
// cuts it, in the operation's storage until its next call; *cursor moves to
// where the following line begins. An empty line when there is no cursor or
// the text has ended.
const char* next_display_line(const char** cursor, int width) noexcept;
