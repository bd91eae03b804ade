// The cutting of a display line written out once more, rule by rule, for
// the fuzz targets to compare next_display_line and the listing against.
#pragma once

#include <string>
#include <utility>

namespace fuzz {

// One display line of the NUL-terminated text at `start`, and where the
// next one begins.
inline std::pair<std::string, const char*> reference_line(const char* start, int width) {
  const auto size = static_cast<std::size_t>(width);
  std::string line;
  const char* at = start;
  while (line.size() < size) {
    if (*at == '\0') return {line, at};
    if (*at == '\r') return {line, at + 1};
    line += *at++;
  }
  if (*at == ' ') {  // the line fits exactly: the blanks behind it go
    while (*at == ' ') ++at;
    return {line, at};
  }
  const std::size_t last_blank = line.find_last_of(' ');
  if (last_blank == std::string::npos) return {line, at};  // one long word, cut
  if (last_blank > 0) {  // wrapped at the last blank, blanks before it dropped
    std::size_t end = last_blank;
    while (end > 1 && line[end - 1] == ' ') --end;
    return {line.substr(0, end), start + last_blank + 1};
  }
  // A blank and then a word too long for the line: one character more.
  if (*at == '\0') return {line, at};
  return {line + *at, at + 1};
}

}  // namespace fuzz
