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

// The wrap blank and the run of blanks before it, at every place of the
// line: a run of `run` blanks whose last is at `last`, after `last - run + 1`
// characters, and a word too long to fit behind it.
TEST(DisplayLineWrap, EveryLastBlankAndRunBeforeIt) {
  for (std::size_t last = 0; last < 80; ++last) {
    for (std::size_t run = 1; run <= last + 1 && run <= 20; ++run) {
      const std::size_t before = last + 1 - run;
      const std::string text = rep('a', before) + rep(' ', run) + rep('b', 100);
      SCOPED_TRACE(std::to_string(before) + " characters, " + std::to_string(run) + " blanks");
      if (before > 0) {  // wrapped at the last blank, the run dropped
        EXPECT_EQ(cut(text),
                  (std::vector<std::string>{rep('a', before), rep('b', 80), rep('b', 20)}));
      } else if (run > 1) {  // only blanks before the wrap blank: the first stays
        EXPECT_EQ(cut(text), (std::vector<std::string>{" ", rep('b', 80), rep('b', 20)}));
      } else {  // a blank and a long word: one character more
        EXPECT_EQ(cut(text), (std::vector<std::string>{" " + rep('b', 80), rep('b', 20)}));
      }
    }
  }
}

// The blanks behind a line filled to the width, in runs of every length up
// to the text's end, a CR or a word.
TEST(DisplayLineWrap, EveryRunOfBlanksBehindAFullLine) {
  using Lines = std::vector<std::string>;
  for (std::size_t run = 1; run <= 40; ++run) {
    SCOPED_TRACE(std::to_string(run) + " blanks");
    EXPECT_EQ(cut(rep('x', 80) + rep(' ', run)), Lines{rep('x', 80)});
    EXPECT_EQ(cut(rep('x', 80) + rep(' ', run) + "\rz"), (Lines{rep('x', 80), "", "z"}));
    EXPECT_EQ(cut(rep('x', 80) + rep(' ', run) + "tail"), (Lines{rep('x', 80), "tail"}));
  }
}

// The same at narrow widths, where the line is shorter than one step of
// the scan for the blank.
TEST(DisplayLineWrap, NarrowWidths) {
  const auto cut_at = [](const std::string& text, int width) {
    std::vector<std::string> lines;
    const char* cursor = text.c_str();
    while (*cursor != '\0') lines.emplace_back(next_display_line(&cursor, width));
    return lines;
  };
  using Lines = std::vector<std::string>;
  EXPECT_EQ(cut_at("ab cd", 1), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(cut_at("ab cd", 2), (Lines{"ab", "cd"}));
  EXPECT_EQ(cut_at("ab  cdef", 3), (Lines{"ab ", "cde", "f"}));
  EXPECT_EQ(cut_at("ab  cdef", 4), (Lines{"ab", "cdef"}));
  EXPECT_EQ(cut_at("a  b cdefghij", 9), (Lines{"a  b", "cdefghij"}));
  EXPECT_EQ(cut_at(" abcdefghijk", 9), (Lines{" abcdefghi", "jk"}));
  EXPECT_EQ(cut_at("a b c d e f g h i j", 10), (Lines{"a b c d e", "f g h i j"}));
}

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
