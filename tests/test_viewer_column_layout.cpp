// Decoded texts cut into display lines by columns: ASCII texts as the
// bytes are cut, wide and combining characters by their columns, the same
// in pieces of every size.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "column_layout.h"
#include "display_line.h"
#include "packet_files.h"
#include "stdout_capture.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

class ColumnLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// The listing of `text` handed over in pieces that cut it after each
// `sizes` bytes in turn, never inside a character (the pieces that a
// decoder gives).
std::string list_in_pieces(const std::string& text, std::size_t size) {
  const TempDir dir;
  const std::string path = dir.path() + "/out";
  {
    StdoutCapture captured(path.c_str());
    ColumnLayout layout(4096, OutputForm::visible_utf8);
    Listing listing;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = std::min(at + size, text.size());
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      layout.list(listing, std::string_view(text).substr(at, end - at));
      at = end;
    }
    layout.finish(listing);
  }
  return read_file(path);
}

// The whole text cut by bytes with next_display_line.
std::string cut_by_bytes(const std::string& text) {
  std::string listed;
  const char* cursor = text.c_str();
  while (*cursor != '\0') {
    listed += next_display_line(&cursor, DISPLAY_WIDTH);
    listed += '\n';
  }
  return listed;
}

// Texts of words and runs of blanks of many lengths, lines ended by CR,
// lines near and at the width: an ASCII character takes one column, so the
// columns cut as the bytes do.
TEST_F(ColumnLayoutTest, CutsAsciiAsTheBytesAreCut) {
  std::mt19937 random(24);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int pieces = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) {
      switch (random() % 6) {
        case 0:
          text += std::string(1 + random() % 4, ' ');
          break;
        case 1:
          text += '\r';
          break;
        case 2:
          text += std::string(70 + random() % 20, 'w');
          break;
        default:
          text += std::string(1 + random() % 12, static_cast<char>('a' + random() % 26));
      }
    }
    const std::string expected = cut_by_bytes(text);
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{80}, text.size()}) {
      SCOPED_TRACE("text \"" + text + "\" in pieces of " + std::to_string(size));
      ASSERT_EQ(list_in_pieces(text, size), expected);
    }
  }
}

std::string times(const std::string& piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

const std::string WIDE = "\xE4\xB8\xAD";  // U+4E2D, two columns
const std::string ACUTE = "\xCC\x81";     // U+0301, combining, no column
const std::string E_ACUTE = "e" + ACUTE;  // one column
const std::string BOX = "\xE2\x95\x90";   // U+2550, one column

struct Case {
  const char* name;
  std::string text;
  std::string listed;
};

class ColumnLayoutCases : public ColumnLayoutTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ColumnLayoutCases, CutsByColumns) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{5}, GetParam().text.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(size));
    EXPECT_EQ(list_in_pieces(GetParam().text, size), GetParam().listed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnLayoutCases,
    ::testing::Values(
        Case{"FortyWideCharactersFillALine", times(WIDE, 41), times(WIDE, 40) + "\n" + WIDE + "\n"},
        // 79 columns and a wide character that does not fit.
        Case{"WideCharacterGoesToTheNextLine", "a" + times(WIDE, 40),
             "a" + times(WIDE, 39) + "\n" + WIDE + "\n"},
        Case{"WrapsAtTheLastBlankByColumns", times(WIDE, 30) + " " + times(WIDE, 20),
             times(WIDE, 30) + "\n" + times(WIDE, 20) + "\n"},
        Case{"CombiningCharacterStaysWithItsBase", std::string(79, 'a') + E_ACUTE + "b",
             std::string(79, 'a') + E_ACUTE + "\nb\n"},
        Case{"CombiningCharactersTakeNoColumn", times(E_ACUTE, 80) + "\r",
             times(E_ACUTE, 80) + "\n\n"},
        Case{"FullLineThenBlanksDropped", times(WIDE, 40) + "   more",
             times(WIDE, 40) + "\nmore\n"},
        Case{"CrWithinTheWidth", times(BOX, 79) + "\r" + BOX, times(BOX, 79) + "\n" + BOX + "\n"},
        Case{"CrBehindTheWidth", times(BOX, 80) + "\r" + BOX, times(BOX, 80) + "\n\n" + BOX + "\n"},
        // A blank and a word too long: one character more, a wide one too.
        Case{"BlankThenLongWord", " " + times(WIDE, 45),
             " " + times(WIDE, 40) + "\n" + times(WIDE, 5) + "\n"},
        // A run of characters of no width is cut at the bound of a line's
        // bytes.
        Case{"RunOfNoWidthCutAtItsBound", "e" + times(ACUTE, 600),
             "e" + times(ACUTE, 511) + "\n" + times(ACUTE, 89) + "\n"},
        Case{"Empty", "", ""}),
    table::CaseName());

}  // namespace
