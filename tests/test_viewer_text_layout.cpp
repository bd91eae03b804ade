// A message's text listed chunk by chunk, as the loop hands it over: every
// display line is cut as in the whole text, and each ends with a newline.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display_line.h"
#include "packet_files.h"
#include "packet_reader.h"
#include "stdout_capture.h"
#include "text_layout.h"

namespace {

// The listing of `text` handed over in chunks of TEXT_CHUNK_SIZE bytes, the
// last ending with the text's NUL unless `nul` is false (a text that runs
// to the end of the file).
std::string list_in_chunks(const std::string& text, bool nul = true,
                           OutputForm form = OutputForm::raw) {
  const std::string bytes = nul ? text + '\0' : text;
  const TempDir dir;
  const std::string path = dir.path() + "/out";
  {
    StdoutCapture captured(path.c_str());
    TextLayout layout(form);
    Listing listing(form);
    char chunk[TEXT_CHUNK_SIZE + 1];
    for (std::size_t at = 0; at < bytes.size(); at += TEXT_CHUNK_SIZE) {
      const std::size_t size = std::min<std::size_t>(TEXT_CHUNK_SIZE, bytes.size() - at);
      bytes.copy(chunk, size, at);
      layout.list_chunk(listing, chunk, static_cast<std::int16_t>(size));
    }
    layout.finish(listing);
  }
  return read_file(path);
}

// The whole text cut with next_display_line, each line in `form` and a
// newline.
std::string list_whole(const std::string& text, OutputForm form = OutputForm::raw) {
  std::string listed;
  const char* cursor = text.c_str();
  while (*cursor != '\0') {
    pkt_append_visible(listed, next_display_line(&cursor, DISPLAY_WIDTH), form, VisiblePlace::line);
    listed += '\n';
  }
  return listed;
}

TEST(TextLayout, WordAcrossTheChunksEndIsCutAsInOnePiece) {
  // "node" runs from byte 4094 to 4097: the first chunk ends inside it.
  const std::string filler = std::string(4094 - 32, 'a') + "\r";
  const std::string text = filler + std::string(30, 'b') + " node and more\r";
  ASSERT_EQ(text.find("node"), 4094u);
  std::string expected;
  for (std::size_t at = 0; at + 80 <= filler.size() - 1; at += 80)
    expected += std::string(80, 'a') + "\n";
  expected += std::string((filler.size() - 1) % 80, 'a') + "\n";
  expected += std::string(30, 'b') + " node and more\n";
  EXPECT_EQ(list_in_chunks(text), expected);
}

// Lines that begin at every place near the end of the first chunk, of
// every kind: a CR, words to wrap, a word too long, a blank and a long word,
// blanks that run across the end.
TEST(TextLayout, EveryLineAcrossTheChunksEndIsCutAsInOnePiece) {
  const std::string kinds[] = {
      "short line\r",
      "words of a line long enough to be wrapped at its last blank, some more words here\r",
      std::string(100, 'w') + "\r",
      " " + std::string(100, 'v') + " tail\r",
      std::string(80, 'x') + std::string(90, ' ') + "after the blanks\r",
      std::string(79, 'y') + " \rnext",
      std::string(85, ' ') + "z",
      "\r\r\r",
      std::string(80, 'u') + "\r",
  };
  for (const std::string& kind : kinds) {
    for (std::size_t start = TEXT_CHUNK_SIZE - 90; start <= TEXT_CHUNK_SIZE + 2; ++start) {
      std::string text(start - 1, 'f');
      text.append("\r").append(kind).append(kind);
      text.append(std::size_t{3} * TEXT_CHUNK_SIZE - text.size() % TEXT_CHUNK_SIZE + 5, 'g');
      SCOPED_TRACE("line of kind \"" + kind.substr(0, 20) + "\" at " + std::to_string(start));
      EXPECT_EQ(list_in_chunks(text), list_whole(text));
      EXPECT_EQ(list_in_chunks(text, false), list_whole(text));
      if (HasFailure()) return;
    }
  }
}

// Lines at the width's boundaries, each with the display lines it gives
// by the cutting rules, listed wherever they stand: well inside the first
// chunk, and at every place where they run across its end.
struct BoundaryCase {
  const char* name;
  std::string line;
  std::vector<std::string> shown;
};

std::string rep(char c, std::size_t n) { return std::string(n, c); }

const BoundaryCase BOUNDARY_CASES[] = {
    {"79Characters", rep('x', 79) + "\r", {rep('x', 79)}},
    {"80Characters", rep('x', 80) + "\r", {rep('x', 80), ""}},
    {"81Characters", rep('x', 81) + "\r", {rep('x', 80), "x"}},
    {"80CharactersAndABlank", rep('x', 80) + " \r", {rep('x', 80), ""}},
    {"BlankAtColumn80", rep('x', 79) + " yy\r", {rep('x', 79), "yy"}},
    {"BlankAtColumn81", rep('x', 80) + " yy\r", {rep('x', 80), "yy"}},
    {"CrAtColumn80", rep('x', 79) + "\rz\r", {rep('x', 79), "z"}},
    {"CrAtColumn81", rep('x', 80) + "\rz\r", {rep('x', 80), "", "z"}},
    {"CrAtColumn81AfterBlankAndWord",
     " " + rep('w', 79) + "\rz\r",
     {" " + rep('w', 79) + "\r", "z"}},
    {"WordLongerThanTheWidth", rep('w', 100) + "\r", {rep('w', 80), rep('w', 20)}},
    {"BlankAndLongWord", " " + rep('v', 100) + "\r", {" " + rep('v', 80), rep('v', 20)}},
    {"TwoBlanksAndLongWord", "  " + rep('v', 100) + "\r", {" ", rep('v', 80), rep('v', 20)}},
    {"WrapDropsTheBlanksBefore",
     rep('a', 70) + "    " + rep('b', 20) + "\r",
     {rep('a', 70), rep('b', 20)}},
    {"BlanksOverTheWidth", rep('a', 60) + rep(' ', 30) + "b\r", {rep('a', 60) + rep(' ', 20), "b"}},
    {"LongRunOfBlanksBehindAFullLine",
     rep('x', 80) + rep(' ', 200) + "after\r",
     {rep('x', 80), "after"}},
    {"WordsWrapped",
     "the store and forward mail moves from node to node and from net to net, "
     "night after night\r",
     {"the store and forward mail moves from node to node and from net to net, night",
      "after night"}},
};

// Where a line of `size` characters is put: well inside the first chunk,
// and at every place where it runs across the chunk's end.
std::vector<std::size_t> starts_of_line(std::size_t size) {
  std::vector<std::size_t> starts = {0, 1, 100};
  for (std::size_t start = TEXT_CHUNK_SIZE - size - 1; start <= TEXT_CHUNK_SIZE + 1; ++start)
    starts.push_back(start);
  return starts;
}

TEST(TextLayout, BoundariesOfTheWidthWhereverTheLineStands) {
  for (const BoundaryCase& c : BOUNDARY_CASES) {
    for (const std::size_t start : starts_of_line(c.line.size())) {
      // Empty lines up to the start, the line, the same once more, a tail.
      std::string text = rep('\r', start) + c.line + c.line + "end";
      std::string expected = rep('\n', start);
      for (int twice = 0; twice < 2; ++twice)
        for (const std::string& shown : c.shown) expected += shown + "\n";
      expected += "end\n";
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(start));
      EXPECT_EQ(list_in_chunks(text), expected);
      EXPECT_EQ(list_in_chunks(text, false), expected);
      if (HasFailure()) return;
    }
  }
}

// Last lines of a text, with no CR behind them: the end of the text stands
// where a line would look for the character behind the width.
const BoundaryCase LAST_LINE_CASES[] = {
    {"79Characters", rep('x', 79), {rep('x', 79)}},
    {"80Characters", rep('x', 80), {rep('x', 80)}},
    {"81Characters", rep('x', 81), {rep('x', 80), "x"}},
    {"80CharactersWithABlank", rep('x', 40) + " " + rep('y', 39), {rep('x', 40), rep('y', 39)}},
    {"79CharactersWithABlank",
     rep('x', 40) + " " + rep('y', 38),
     {rep('x', 40) + " " + rep('y', 38)}},
    {"BlankAnd79Characters", " " + rep('w', 79), {" " + rep('w', 79)}},
    {"BlankAnd80Characters", " " + rep('w', 80), {" " + rep('w', 80)}},
    {"BlanksBehindAFullLine", rep('x', 80) + "   ", {rep('x', 80)}},
    {"BlanksWithinTheWidth", rep('a', 70) + "   ", {rep('a', 70) + "   "}},
};

TEST(TextLayout, LastLinesWhereverTheyStand) {
  for (const BoundaryCase& c : LAST_LINE_CASES) {
    for (const std::size_t start : starts_of_line(c.line.size())) {
      const std::string text = rep('\r', start) + c.line;
      std::string expected = rep('\n', start);
      for (const std::string& shown : c.shown) expected += shown + "\n";
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(start));
      EXPECT_EQ(list_in_chunks(text), expected);
      EXPECT_EQ(list_in_chunks(text, false), expected);
      if (HasFailure()) return;
    }
  }
}

// One listing takes the whole text here, far more than it gathers before
// it writes: lines of every length from 1 to 100 characters, so that the
// gathering fills up at every place of a line.
TEST(TextLayout, TextLongerThanTheGatheringIsListedWholeAndInOrder) {
  std::string text;
  std::string expected;
  for (std::size_t round = 0; text.size() < 100000; ++round) {
    for (std::size_t size = 1; size <= 100; ++size) {
      const char c = static_cast<char>('a' + (round + size) % 26);
      text += rep(c, size) + "\r";
      if (size < 80)
        expected += rep(c, size) + "\n";
      else if (size == 80)
        expected += rep(c, 80) + "\n\n";
      else
        expected += rep(c, 80) + "\n" + rep(c, size - 80) + "\n";
    }
  }
  EXPECT_EQ(list_in_chunks(text), expected);
}

// Display lines put into one listing, each way, far more than it gathers
// before it writes: every line and its newline in order, whatever room
// the gathering had left.
TEST(ListingLines, EveryLineAndItsNewlineInOrder) {
  std::string source;
  for (std::size_t i = 0; i < 200; ++i) source += static_cast<char>('a' + i % 26);
  std::string expected;
  const TempDir dir;
  const std::string path = dir.path() + "/out";
  {
    StdoutCapture captured(path.c_str());
    Listing listing;
    for (std::size_t n = 0; n < 5000; ++n) {
      const std::size_t size = n * 7 % 82;
      const char* line = source.c_str() + n % 100;
      if (n % 3 == 0)
        listing.put_line(line, size);
      else
        listing.put_line_within<81>(line, size);
      expected.append(line, size).append("\n");
    }
  }
  EXPECT_EQ(read_file(path), expected);
}

// In a visible form, each display line is the visible form of the line
// that the raw form cuts, whether it holds what is shown otherwise or not:
// lines that keep their bytes are written as they stand, the others shown.
TEST(TextLayout, VisibleLinesAreTheFormOfTheLinesOfBytes) {
  const std::string pieces[] = {
      "plain words of a line\r",
      "an escape \x1b[2J in the middle\r",
      " " + rep('w', 79) + "\rnext\r",
      rep('x', 79) + "\xc3\xa9 and a character cut by the width\r",
      "a tab\tand a line feed\nin a line\r",
      "DEL \x7f and C1 \xc2\x9b and \x9b\r",
      rep('y', 200) + "\x01" + rep('z', 30) + "\r",
      "\xe2\x80\xae reordered and \xd0\x9f\xd1\x80\xd0\xb8 kept\r",
  };
  std::string text;
  for (std::size_t round = 0; text.size() < std::size_t{3} * TEXT_CHUNK_SIZE; ++round)
    for (std::size_t i = 0; i < std::size(pieces); ++i)
      text += pieces[(i + round) % std::size(pieces)] + rep('f', round % 7);
  for (const OutputForm form : {OutputForm::visible_utf8, OutputForm::visible_bytes}) {
    SCOPED_TRACE(static_cast<int>(form));
    EXPECT_EQ(list_in_chunks(text, true, form), list_whole(text, form));
    EXPECT_EQ(list_in_chunks(text, false, form), list_whole(text, form));
  }
}

TEST(TextLayout, FullWidthLinesEndWithANewline) {
  EXPECT_EQ(list_in_chunks(std::string(80, 'a') + "\r" + std::string(81, 'b')),
            std::string(80, 'a') + "\n\n" + std::string(80, 'b') + "\nb\n");
}

TEST(TextLayout, EmptyTextListsNothing) { EXPECT_EQ(list_in_chunks(""), ""); }

}  // namespace
