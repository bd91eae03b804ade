// The visible form, byte by byte: every kind of byte and character in
// both visible forms and every place, worked out from the rule, and the
// raw form that keeps every byte.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_cases.h"
#include "visible_form.h"

namespace {

using table::PrintTo;

// The form in pieces and written in place, which must agree.
std::string shown(const std::string& bytes, OutputForm form, VisiblePlace place) {
  std::string out;
  pkt_append_visible(out, bytes, form, place);
  std::string in_place(VISIBLE_GROWTH_MAX * bytes.size() + VISIBLE_UNIT_ROOM, '#');
  in_place.resize(static_cast<std::size_t>(
      pkt_write_visible_into(in_place.data(), bytes.data(), bytes.size(), form, place) -
      in_place.data()));
  EXPECT_EQ(in_place, out);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::string utf8;          // in visible_utf8
  std::string single_bytes;  // in visible_bytes
};

// In every place; TAB, LF and CR below.
const Case CASES[] = {
    {"Ascii", "Hello, world!~", "Hello, world!~", "Hello, world!~"},
    {"Nul", std::string(1, '\0'), "^@", "^@"},
    {"Escape", "\x1b[2J", "^[[2J", "^[[2J"},
    {"Bel", "\x07", "^G", "^G"},
    {"UnitSeparator", "\x1f", "^_", "^_"},
    {"Delete", "\x7f", "^?", "^?"},
    {"C1Bytes", "\x80\x9b\x9f", "\\x80\\x9B\\x9F", "\\x80\\x9B\\x9F"},
    // U+0080, U+009B, U+009F; U+00A0, the first character after them.
    {"C1InUtf8", "\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F\xc2\xa0",
     "\xc2\\x80\xc2\\x9B\xc2\\x9F\xc2\xa0"},
    // e acute, the euro sign, an emoji of four bytes.
    {"ValidUtf8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
     "\xc3\xa9\xe2\\x82\xac\xf0\\x9F\\x98\\x80"},
    {"BytesOfNoSequence", "\xff\xfe\xc0\xaf\xed\xa0\x80", "\\xFF\\xFE\\xC0\\xAF\\xED\\xA0\\x80",
     "\xff\xfe\xc0\xaf\xed\xa0\\x80"},
    {"AboveU10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\xf4\\x90\\x80\\x80"},
    {"FiveBytes", "\xf8\x88\x80\x80\x80", "\\xF8\\x88\\x80\\x80\\x80", "\xf8\\x88\\x80\\x80\\x80"},
    // A sequence that the end of the bytes cuts.
    {"CutSequence", "a\xe2\x82", "a\\xE2\\x82", "a\xe2\\x82"},
    // The hidden characters at the ends of their ranges, and characters
    // beside them that are shown: U+200A (hair space), U+2027, U+202F,
    // U+205F, U+2070, U+FEFE, U+E0000, U+E0080.
    {"BidiControls", "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xae",
     "<U+061C><U+200E><U+200F><U+202A><U+202E>",
     "\xd8\\x9C\xe2\\x80\\x8E\xe2\\x80\\x8F\xe2\\x80\xaa\xe2\\x80\xae"},
    {"Isolates", "\xe2\x81\xa5\xe2\x81\xa6\xe2\x81\xa9\xe2\x81\xaf",
     "<U+2065><U+2066><U+2069><U+206F>", "\xe2\\x81\xa5\xe2\\x81\xa6\xe2\\x81\xa9\xe2\\x81\xaf"},
    {"ZeroWidth", "\xe1\xa0\x8e\xe2\x80\x8b\xe2\x80\x8d\xe2\x81\xa0\xe2\x81\xa4\xef\xbb\xbf",
     "<U+180E><U+200B><U+200D><U+2060><U+2064><U+FEFF>",
     "\xe1\xa0\\x8E\xe2\\x80\\x8B\xe2\\x80\\x8D\xe2\\x81\xa0\xe2\\x81\xa4\xef\xbb\xbf"},
    {"Separators", "\xe2\x80\xa8\xe2\x80\xa9", "<U+2028><U+2029>", "\xe2\\x80\xa8\xe2\\x80\xa9"},
    {"AnnotationsAndTags",
     "\xef\xbf\xb9\xef\xbf\xbb\xf3\xa0\x80\x81\xf3\xa0\x80\xa0\xf3\xa0\x81\xbf",
     "<U+FFF9><U+FFFB><U+E0001><U+E0020><U+E007F>",
     "\xef\xbf\xb9\xef\xbf\xbb\xf3\xa0\\x80\\x81\xf3\xa0\\x80\xa0\xf3\xa0\\x81\xbf"},
    {"BesideTheHidden",
     "\xe2\x80\x8a\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xb0\xef\xbb\xbe\xf3\xa0\x80\x80\xf3"
     "\xa0\x82\x80",
     "\xe2\x80\x8a\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xb0\xef\xbb\xbe\xf3\xa0\x80\x80\xf3"
     "\xa0\x82\x80",
     "\xe2\\x80\\x8A\xe2\\x80\xa7\xe2\\x80\xaf\xe2\\x81\\x9F\xe2\\x81\xb0\xef\xbb\xbe\xf3\xa0\\x80"
     "\\"
     "x80"
     "\xf3\xa0\\x82\\x80"},
    {"Empty", "", "", ""},
};

class VisibleFormCases : public ::testing::TestWithParam<Case> {};

TEST_P(VisibleFormCases, InEveryPlace) {
  const Case& c = GetParam();
  for (const VisiblePlace place :
       {VisiblePlace::column, VisiblePlace::field, VisiblePlace::line, VisiblePlace::text}) {
    SCOPED_TRACE(static_cast<int>(place));
    EXPECT_EQ(shown(c.bytes, OutputForm::visible_utf8, place), c.utf8);
    EXPECT_EQ(shown(c.bytes, OutputForm::visible_bytes, place), c.single_bytes);
    EXPECT_EQ(shown(c.bytes, OutputForm::raw, place), c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, VisibleFormCases, ::testing::ValuesIn(CASES), table::CaseName());

// TAB, LF and CR: a column keeps none, a field TAB, a display line TAB and
// LF, a text before it is cut into lines all three.
TEST(VisibleForm, EachPlaceKeepsItsControls) {
  const std::string bytes = "a\tb\nc\rd";
  for (const OutputForm form : {OutputForm::visible_utf8, OutputForm::visible_bytes}) {
    EXPECT_EQ(shown(bytes, form, VisiblePlace::column), "a^Ib^Jc^Md");
    EXPECT_EQ(shown(bytes, form, VisiblePlace::field), "a\tb^Jc^Md");
    EXPECT_EQ(shown(bytes, form, VisiblePlace::line), "a\tb\nc^Md");
    EXPECT_EQ(shown(bytes, form, VisiblePlace::text), "a\tb\nc\rd");
  }
}

// The run of ASCII that every visible form keeps: it ends where the first
// byte is shown otherwise, or where a byte of 0x80 and above stands, which
// only the UTF-8 form may keep.
TEST(VisibleForm, AsciiRunEndsAtWhatEveryFormMayShowOtherwise) {
  struct RunCase {
    std::string bytes;
    VisiblePlace place;
    std::size_t run;
  };
  const std::string words = "a line of words that runs on past sixteen bytes, ";
  const RunCase cases[] = {
      {"", VisiblePlace::text, 0},
      {words, VisiblePlace::column, words.size()},
      {words + "\x1b[2J", VisiblePlace::text, words.size()},
      {words + "\t\n\rend", VisiblePlace::text, words.size() + 6},
      {words + "\t\n\rend", VisiblePlace::line, words.size() + 2},
      {words + "\t\n\rend", VisiblePlace::field, words.size() + 1},
      {words + "\t\n\rend", VisiblePlace::column, words.size()},
      {words + "\xc3\xa9", VisiblePlace::text, words.size()},
      {"ab\x7f", VisiblePlace::text, 2},
      {"ab\x9b", VisiblePlace::line, 2},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(pkt_visible_ascii_run(c.bytes.data(), c.bytes.size(), c.place), c.run);
    for (const OutputForm form : {OutputForm::visible_utf8, OutputForm::visible_bytes}) {
      const std::string run = c.bytes.substr(0, c.run);
      EXPECT_EQ(shown(run, form, c.place), run);
    }
  }
}

// What is shown once is shown alike again: the form of a form is itself.
TEST(VisibleForm, IsItsOwnFormOnceShown) {
  for (const Case& c : CASES) {
    for (const OutputForm form : {OutputForm::visible_utf8, OutputForm::visible_bytes}) {
      const std::string once = shown(c.bytes, form, VisiblePlace::field);
      EXPECT_EQ(shown(once, form, VisiblePlace::field), once) << c.name;
    }
  }
}

// The pieces: the bytes kept, then one unit shown otherwise; every byte is
// in one of them.
TEST(VisibleForm, PiecesCoverEveryByte) {
  const std::string bytes = "ab\x1b[c\xe2\x80\xae";
  const VisiblePiece first =
      pkt_visible_piece(bytes.data(), bytes.size(), OutputForm::visible_utf8, VisiblePlace::field);
  EXPECT_EQ(first.kept, 2U);
  EXPECT_EQ(first.unit, 1U);
  EXPECT_EQ(std::string(first.shown, first.shown_size), "^[");
  const VisiblePiece second = pkt_visible_piece(bytes.data() + 3, bytes.size() - 3,
                                                OutputForm::visible_utf8, VisiblePlace::field);
  EXPECT_EQ(second.kept, 2U);
  EXPECT_EQ(second.unit, 3U);
  EXPECT_EQ(std::string(second.shown, second.shown_size), "<U+202E>");
  const VisiblePiece raw =
      pkt_visible_piece(bytes.data(), bytes.size(), OutputForm::raw, VisiblePlace::field);
  EXPECT_EQ(raw.kept, bytes.size());
  EXPECT_EQ(raw.unit, 0U);
}

// The locale's form is read from the environment, and the program's own
// locale is left as it is (tarvik's, which converts by the C locale).
TEST(VisibleForm, LocaleFormLeavesTheProgramsLocale) {
  const char* saved = std::getenv("LC_ALL");
  const std::string before = saved != nullptr ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_CTYPE, "C");
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(pkt_locale_visible_form(), OutputForm::visible_utf8);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(pkt_locale_visible_form(), OutputForm::visible_bytes);
  if (saved != nullptr)
    setenv("LC_ALL", before.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

// Every byte quoted for a diagnostic or a finding is printable ASCII: a
// printable character as it is, a quotation mark and a backslash behind a
// backslash, every other byte as \xNN.
TEST(QuotedByte, IsPrintableAsciiForEveryByte) {
  for (unsigned value = 0; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    char out[QUOTED_BYTE_ROOM];
    const std::string quoted(out, pkt_quote_byte(byte, out));
    std::string expected;
    static constexpr char HEX[] = "0123456789ABCDEF";
    if (byte == '"' || byte == '\\')
      expected = std::string("\\") + static_cast<char>(byte);
    else if (byte >= 0x20 && byte < 0x7F)
      expected = std::string(1, static_cast<char>(byte));
    else
      expected = std::string("\\x") + HEX[byte >> 4] + HEX[byte & 0xF];
    EXPECT_EQ(quoted, expected) << value;
  }
}

}  // namespace
