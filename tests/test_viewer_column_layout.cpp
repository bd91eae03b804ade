// Decoded texts cut into display lines by columns: ASCII texts as the
// bytes are cut, wide and combining characters by their columns, the same
// in pieces of every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "charset_decoder.h"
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
std::string list_in_pieces(const std::string& text, std::size_t size,
                           ColumnLayout::Cutting cutting = ColumnLayout::Cutting::fast,
                           OutputForm form = OutputForm::visible_utf8) {
  const TempDir dir;
  const std::string path = dir.path() + "/out";
  {
    StdoutCapture captured(path.c_str());
    ColumnLayout layout(4096, form, cutting);
    Listing listing;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = std::min(at + size, text.size());
      while (form == OutputForm::visible_utf8 && end < text.size() &&
             (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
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

// Texts of every kind of character, lines of every length about the
// width, in pieces of several sizes: the lines that the layout cuts by
// counting the characters that take one column each are those that it cuts
// character by character, the plain reference.
TEST_F(ColumnLayoutTest, CountedLinesAreThoseCutCharacterByCharacter) {
  const std::string kinds[] = {
      "w",     " ",  "  ", "\r",       "\xD0\x96",     WIDE,    ACUTE,  BOX,
      "\x1b[", "\t", "\n", "\xC2\x9B", "\xE2\x80\x8E", "\\xD0", "\xFF", "\xF0\x9F\x98\x80"};
  std::mt19937 random(80);
  for (int round = 0; round < 400; ++round) {
    // Mostly one kind of character a text, some of the others among them.
    const std::string& main = kinds[random() % 6];
    std::string text;
    const std::size_t size = 40 + random() % 900;
    while (text.size() < size) {
      const unsigned pick = static_cast<unsigned>(random() % 100);
      text += pick < 70 ? main : pick < 85 ? std::string(" ") : kinds[random() % std::size(kinds)];
    }
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{9}, std::size_t{100}, text.size()}) {
      SCOPED_TRACE("round " + std::to_string(round) + " in pieces of " + std::to_string(piece));
      ASSERT_EQ(list_in_pieces(text, piece),
                list_in_pieces(text, piece, ColumnLayout::Cutting::by_characters));
    }
  }
}

// The same in a locale of single bytes, each a character.
TEST(ColumnLayoutOfBytes, CountedLinesAreThoseCutCharacterByCharacter) {
  std::mt19937 random(81);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const std::size_t size = 40 + random() % 900;
    const unsigned spread = round % 2 == 0 ? 128 : 256;
    while (text.size() < size) {
      const unsigned pick = static_cast<unsigned>(random() % 100);
      text += pick < 15 ? ' ' : pick < 18 ? '\r' : static_cast<char>(1 + random() % (spread - 1));
    }
    for (const std::size_t piece : {std::size_t{1}, std::size_t{100}, text.size()}) {
      SCOPED_TRACE("round " + std::to_string(round) + " in pieces of " + std::to_string(piece));
      ASSERT_EQ(list_in_pieces(text, piece, ColumnLayout::Cutting::fast, OutputForm::visible_bytes),
                list_in_pieces(text, piece, ColumnLayout::Cutting::by_characters,
                               OutputForm::visible_bytes));
    }
  }
}

// A text of a character set of single bytes listed through the forms of
// its bytes, in the chunks of the loop, against the text decoded by iconv
// alone and cut character by character: into UTF-8 and into the C locale's
// ASCII, with sets whose characters all take a column, and sets with
// characters of no column (the Arabic vowel marks of ISO-8859-6, the
// direction marks of ISO-8859-8) or controls and bytes that do not decode.
std::string listed_bytes(const char* from, const char* to, OutputForm form, const std::string& text,
                         bool by_table) {
  const TempDir dir;
  const std::string path = dir.path() + "/out";
  {
    StdoutCapture captured(path.c_str());
    Listing listing;
    CharsetDecoder decoder(from, to,
                           by_table ? CharsetDecoder::Conversion::by_table_where_possible
                                    : CharsetDecoder::Conversion::by_iconv_alone);
    EXPECT_EQ(decoder.byte_forms() != nullptr, by_table);
    ColumnLayout layout(
        4096, form, by_table ? ColumnLayout::Cutting::fast : ColumnLayout::Cutting::by_characters);
    std::unique_ptr<ShownBytes> shown;
    if (by_table) shown = layout.shown_bytes(*decoder.byte_forms());
    for (std::size_t at = 0; at < text.size(); at += 4096) {
      const std::size_t size = std::min<std::size_t>(4096, text.size() - at);
      std::uint64_t undecodable = 0;
      if (shown) {
        EXPECT_TRUE(layout.list_bytes(listing, *shown, text.data() + at, size, undecodable));
      } else {
        std::string decoded;
        EXPECT_TRUE(decoder.decode(text.data() + at, size, decoded));
        EXPECT_TRUE(layout.list(listing, decoded));
      }
    }
    layout.finish(listing);
  }
  return read_file(path);
}

TEST(ColumnLayoutOfCharsets, ListedThroughTheFormsOfTheBytesAsDecodedByIconv) {
  std::mt19937 random(437);
  for (const bool utf8 : {true, false}) {
    if (std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C") == nullptr) GTEST_SKIP() << "no locale";
    for (const char* from : {"CP866", "CP437", "KOI8-R", "ISO-8859-6", "ISO-8859-8", "CP1251"}) {
      for (int round = 0; round < 6; ++round) {
        std::string text;
        while (text.size() < 9000) {
          const unsigned pick = static_cast<unsigned>(random() % 100);
          text += pick < 15   ? ' '
                  : pick < 18 ? '\r'
                  : pick < 60
                      ? static_cast<char>('a' + random() % 26)
                      : static_cast<char>(round < 3 ? 0x80 + random() % 128 : random() % 256);
          if (text.back() == '\0') text.back() = 'z';
        }
        SCOPED_TRACE(std::string(from) + (utf8 ? " into UTF-8, round " : " into ASCII, round ") +
                     std::to_string(round));
        const char* const to = utf8 ? "UTF-8" : "ANSI_X3.4-1968";
        const OutputForm form = utf8 ? OutputForm::visible_utf8 : OutputForm::visible_bytes;
        ASSERT_EQ(listed_bytes(from, to, form, text, true),
                  listed_bytes(from, to, form, text, false));
      }
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
