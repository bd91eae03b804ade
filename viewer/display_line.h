// Cutting a text into display lines of a fixed width.
#pragma once

inline constexpr int DISPLAY_WIDTH = 80;

// The next display line of the NUL-terminated text at *cursor (IN/OUT): it
// ends at a CR, wraps at the last blank that fits, or cuts a longer word,
// and holds at most width + 1 characters (width is taken between 1 and
// DISPLAY_WIDTH). *cursor moves to where the following line begins. The line
// lives in the operation's storage until its next call.
const char* next_display_line(const char** cursor, int width) noexcept;
