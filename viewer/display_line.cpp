// Cutting a text into display lines of a fixed width.
#include "display_line.h"

#include <algorithm>

namespace {

// Index of the last blank of line[1..length), or 0 when there is none.
int last_inner_blank(const char* line, int length) noexcept {
  for (int i = length - 1; i > 0; --i)
    if (line[i] == ' ') return i;
  return 0;
}

}  // namespace

const char* next_display_line(const char** cursor, int width) noexcept {
  // One line of up to DISPLAY_WIDTH + 1 characters and its terminator.
  static char line[DISPLAY_WIDTH + 2];
  line[0] = '\0';
  if (cursor == nullptr || *cursor == nullptr || **cursor == '\0') return line;
  width = std::clamp(width, 1, DISPLAY_WIDTH);

  const char* const start = *cursor;
  const char* at = start;
  int taken = 0;
  while (taken < width) {
    if (*at == '\0') break;
    if (*at == '\r') {
      line[taken] = '\0';
      *cursor = at + 1;
      return line;
    }
    line[taken++] = *at++;
  }
  line[taken] = '\0';
  *cursor = at;
  if (taken < width) return line;  // the text ended

  if (*at == ' ') {  // the line fits exactly; the blanks behind it are dropped
    while (*at == ' ') ++at;
    *cursor = at;
    return line;
  }
  if (const int blank = last_inner_blank(line, taken)) {
    *cursor = start + blank + 1;
    int end = blank;
    while (end > 1 && line[end - 1] == ' ') --end;
    line[end] = '\0';
    return line;
  }
  if (line[0] == ' ' && *at != '\0') {
    // A blank and a word too long for the line: the line takes one more
    // character, so that it shows more than the blank alone.
    line[taken] = *at;
    line[taken + 1] = '\0';
    *cursor = at + 1;
  }
  return line;
}
