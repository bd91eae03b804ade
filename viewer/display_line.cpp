// Cutting a text into display lines of a fixed width.
#include "display_line.h"

#include <cstring>

const char* next_display_line(const char** cursor, int width) noexcept {
  // One line of up to DISPLAY_WIDTH + 1 characters and its terminator.
  static char line[DISPLAY_WIDTH + 2];
  line[0] = '\0';
  if (cursor == nullptr || *cursor == nullptr || **cursor == '\0') return line;
  // Only as much of the text is measured as one line can take.
  const DisplayCut cut = cut_display_line(*cursor, strnlen(*cursor, DISPLAY_WIDTH + 1), width);
  std::memcpy(line, *cursor, cut.size);
  line[cut.size] = '\0';
  *cursor = cut.next;
  return line;
}
