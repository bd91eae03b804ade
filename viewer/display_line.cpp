// Cutting a text into display lines of a fixed width.
#include "display_line.h"

#include <algorithm>
#include <cstring>

DisplayCut cut_display_line(const char* start, std::size_t length, int width) noexcept {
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
