// Cutting texts into display lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_line.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

std::vector<std::string> cut(const std::string& text) {
  std::vector<std::string> lines;
  const char* cursor = text.c_str();
  while (*cursor != '\0') {
    const char* before = cursor;
    lines.emplace_back(next_display_line(&cursor, DISPLAY_WIDTH));
    EXPECT_GT(cursor, before) << "the cursor must move";
    if (cursor <= before) break;
  }
  return lines;
}

std::string rep(char c, std::size_t n) { return std::string(n, c); }

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class DisplayLine : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayLine, CutsTheExpectedLines) { EXPECT_EQ(cut(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayLine,
    ::testing::Values(
        Case{"TwoLines", "Hello world\rSecond line\r", {"Hello world", "Second line"}},
        Case{"EmptyLine", "a\r\rb", {"a", "", "b"}},
        Case{"BlanksKeptAtBothEnds", "  lead  \rx", {"  lead  ", "x"}},
        Case{"FullLineThenCr", rep('x', 80) + "\r", {rep('x', 80), ""}},
        Case{"FullLineWithBlankThenCr",
             rep('a', 40) + " " + rep('b', 39) + "\r",
             {rep('a', 40), rep('b', 39)}},
        Case{"FullLineWithBlankThenEnd",
             rep('a', 40) + " " + rep('b', 39),
             {rep('a', 40), rep('b', 39)}},
        Case{"BlankAtColumn80ThenCr", rep('x', 79) + " \r", {rep('x', 79), ""}},
        Case{"BlanksBehindFullLine", rep('x', 80) + "   more", {rep('x', 80), "more"}},
        Case{"BlanksAndCrBehindFullLine", rep('x', 80) + "   \rmore", {rep('x', 80), "", "more"}},
        Case{"LongWord", rep('w', 100), {rep('w', 80), rep('w', 20)}},
        Case{"WrapDropsBlankRun",
             rep('a', 60) + "    " + rep('b', 30),
             {rep('a', 60), rep('b', 30)}},
        Case{"BlankThenLongWord", " " + rep('w', 100), {" " + rep('w', 80), rep('w', 20)}},
        Case{"BlankThenWordAtEnd", " " + rep('w', 79), {" " + rep('w', 79)}},
        Case{"BlankThenWordThenCr", " " + rep('w', 79) + "\rz", {" " + rep('w', 79) + "\r", "z"}},
        Case{"TwoBlanksThenLongWord", "  " + rep('w', 100), {" ", rep('w', 80), rep('w', 20)}},
        Case{"ManyBlanks", rep(' ', 85) + "c", {rep(' ', 80), "c"}},
        Case{"TabAndLineFeedAreCharacters", "a\tb\nc", {"a\tb\nc"}}, Case{"Empty", "", {}}),
    table::CaseName());

TEST(DisplayLineCursor, MissingCursorOrEndedTextGiveEmptyLine) {
  EXPECT_STREQ(next_display_line(nullptr, DISPLAY_WIDTH), "");
  const char* none = nullptr;
  EXPECT_STREQ(next_display_line(&none, DISPLAY_WIDTH), "");
  const char* text = "";
  EXPECT_STREQ(next_display_line(&text, DISPLAY_WIDTH), "");
  EXPECT_EQ(*text, '\0');
}

TEST(DisplayLineCursor, WidthOutsideTheStorageIsClamped) {
  const std::string text = rep('w', 200);
  const char* cursor = text.c_str();
  EXPECT_EQ(std::string(next_display_line(&cursor, 500)).size(), 80u);
  EXPECT_EQ(std::string(next_display_line(&cursor, 0)).size(), 1u);
}

}  // namespace
