// A message's text listed chunk by chunk, as the loop hands it over: every
// display line is cut as in the whole text, and each ends with a newline.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "display_line.h"
#include "packet_files.h"
#include "packet_reader.h"
#include "stdout_capture.h"
#include "text_layout.h"

namespace {

// The listing of `text` handed over in chunks of TEXT_CHUNK_SIZE bytes, the
// last ending with the text's NUL unless `nul` is false (a text that runs
// to the end of the file).
std::string list_in_chunks(const std::string& text, bool nul = true) {
  const std::string bytes = nul ? text + '\0' : text;
  const TempDir dir;
  const std::string path = dir.path() + "/out";
  {
    StdoutCapture captured(path.c_str());
    TextLayout layout;
    Listing listing;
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

// The whole text cut with next_display_line, each line and a newline.
std::string list_whole(const std::string& text) {
  std::string listed;
  const char* cursor = text.c_str();
  while (*cursor != '\0') {
    listed += next_display_line(&cursor, DISPLAY_WIDTH);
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

TEST(TextLayout, FullWidthLinesEndWithANewline) {
  EXPECT_EQ(list_in_chunks(std::string(80, 'a') + "\r" + std::string(81, 'b')),
            std::string(80, 'a') + "\n\n" + std::string(80, 'b') + "\nb\n");
}

TEST(TextLayout, EmptyTextListsNothing) { EXPECT_EQ(list_in_chunks(""), ""); }

}  // namespace
