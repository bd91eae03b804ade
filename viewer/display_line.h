// Cutting a text into display lines of a fixed width.
#pragma once

#include <cstddef>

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
DisplayCut cut_display_line(const char* start, std::size_t length, int width) noexcept;

// The next display line of the text at *cursor (IN/OUT), as cut_display_line
// cuts it, in the operation's storage until its next call; *cursor moves to
// where the following line begins. An empty line when there is no cursor or
// the text has ended.
const char* next_display_line(const char** cursor, int width) noexcept;
