// Fuzz target: next_display_line over a whole text, compared with the
// cutting rules applied by hand, and checked to account for every byte.
#include <cstring>

#include "display_line.h"
#include "fuzz_support.h"
#include "reference_display_line.h"

namespace {

// Cuts the whole text at `width` and checks every line.
void check_text(const std::string& text, int width) {
  const char* const end = text.c_str() + text.size();
  const char* cursor = text.c_str();
  std::size_t lines = 0;
  while (*cursor != '\0') {
    const char* const before = cursor;
    const auto [expected, expected_cursor] = fuzz::reference_line(before, width);
    const std::string line = next_display_line(&cursor, width);

    FUZZ_CHECK_EQUAL(line, expected);
    FUZZ_CHECK_EQUAL(cursor - text.c_str(), expected_cursor - text.c_str());
    // At most one character more than the width, never more than the
    // storage of the widest line.
    FUZZ_CHECK(line.size() <= static_cast<std::size_t>(width) + 1);
    FUZZ_CHECK(line.size() <= static_cast<std::size_t>(DISPLAY_WIDTH) + 1);
    // The cursor moves, and not behind the text's end.
    FUZZ_CHECK(cursor > before && cursor <= end);
    // The bytes passed over are the line, then what the cut dropped: the CR
    // that ended the line, or blanks.
    const std::string passed(before, cursor);
    FUZZ_CHECK(passed.compare(0, line.size(), line) == 0);
    const std::string dropped = passed.substr(line.size());
    FUZZ_CHECK(dropped == "\r" || dropped.find_first_not_of(' ') == std::string::npos);
    FUZZ_CHECK(++lines <= text.size());
  }
  FUZZ_CHECK(cursor == end);
  // At the end the line is empty and the cursor stays.
  FUZZ_CHECK(*next_display_line(&cursor, width) == '\0');
  FUZZ_CHECK(cursor == end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text_of(data, size);
  check_text(text, DISPLAY_WIDTH);
  // A narrow width too, so that short inputs reach the cuts at the width.
  check_text(text, 1 + static_cast<int>(size % 16));
  const char* none = nullptr;
  FUZZ_CHECK(*next_display_line(nullptr, DISPLAY_WIDTH) == '\0');
  FUZZ_CHECK(*next_display_line(&none, DISPLAY_WIDTH) == '\0');
  return 0;
}
