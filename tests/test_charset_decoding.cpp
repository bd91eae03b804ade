// The character set a message names and the decoding of its texts. The
// expected bytes are the UTF-8 (or KOI8-R) forms of the characters that the
// code pages give the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "charset_decoder.h"
#include "charset_names.h"
#include "message_decoding.h"
#include "packet_files.h"
#include "stdout_capture.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

// --- the identifier of a message ---------------------------------------------

// A list of additional lines, each a name and a value or none.
std::unique_ptr<ExtensionLine> lines_of(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& lines) {
  std::unique_ptr<ExtensionLine> list;
  std::unique_ptr<ExtensionLine>* slot = &list;
  for (const auto& [name, value] : lines) {
    *slot = std::make_unique<ExtensionLine>();
    (*slot)->name = name;
    (*slot)->value = value;
    slot = &(*slot)->next;
  }
  return list;
}

struct IdentifierCase {
  const char* name;
  std::vector<std::pair<std::string, std::optional<std::string>>> lines;
  std::optional<std::string> word;  // none: no identifier
  bool code_page;
};

class MessageCharset : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(MessageCharset, IsTheFirstChrsOrCodepageLine) {
  const IdentifierCase& c = GetParam();
  const std::unique_ptr<ExtensionLine> lines = lines_of(c.lines);
  const std::optional<CharsetIdentifier> found = message_charset(lines.get());
  ASSERT_EQ(found.has_value(), c.word.has_value());
  if (!found) return;
  EXPECT_EQ(found->word, *c.word);
  EXPECT_EQ(found->code_page, c.code_page);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageCharset,
    ::testing::Values(
        IdentifierCase{"Chrs", {{"CHRS", "CP866 2"}}, "CP866", false},
        IdentifierCase{"ChrsBehindOtherLines",
                       {{"PID", "x 1"}, {"TZUTC", "0100"}, {"CHRS", "LATIN-1 2"}},
                       "LATIN-1",
                       false},
        IdentifierCase{"ChrsWithoutLevel", {{"CHRS", "UTF-8"}}, "UTF-8", false},
        IdentifierCase{"ChrsNameInSmallLetters", {{"chrs", "KOI8-R 2"}}, "KOI8-R", false},
        IdentifierCase{"Codepage", {{"CODEPAGE", "437"}}, "437", true},
        IdentifierCase{
            "FirstOfChrsAndCodepage", {{"CODEPAGE", "850"}, {"CHRS", "CP866 2"}}, "850", true},
        IdentifierCase{
            "FirstOfTwoChrs", {{"CHRS", "CP437 2"}, {"CHRS", "CP866 2"}}, "CP437", false},
        IdentifierCase{
            "ChrsWithoutValue", {{"CHRS", std::nullopt}, {"CHRS", "CP866 2"}}, std::nullopt, false},
        IdentifierCase{"NameThatOnlyBeginsAsChrs", {{"CHRSET", "CP866 2"}}, std::nullopt, false},
        IdentifierCase{"NoLines", {}, std::nullopt, false}),
    table::CaseName());

struct NameCase {
  const char* name;
  const char* word;
  bool code_page;
  const char* iconv_name;
};

class IconvName : public ::testing::TestWithParam<NameCase> {};

TEST_P(IconvName, IsTheTablesOrTheIdentifierItself) {
  const NameCase& c = GetParam();
  char name[CHARSET_NAME_ROOM];
  ASSERT_TRUE(iconv_charset_name(CharsetIdentifier{c.word, c.code_page}, name));
  EXPECT_STREQ(name, c.iconv_name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconvName,
    ::testing::Values(NameCase{"Ibmpc", "IBMPC", false, "CP437"},
                      NameCase{"Latin1", "LATIN-1", false, "ISO-8859-1"},
                      NameCase{"Latin1InSmallLetters", "latin-1", false, "ISO-8859-1"},
                      NameCase{"Alt", "ALT", false, "CP866"},
                      NameCase{"Latin9", "LATIN-9", false, "ISO-8859-15"},
                      NameCase{"Latin2", "LATIN-2", false, "ISO-8859-2"},
                      NameCase{"Latin5", "LATIN-5", false, "ISO-8859-9"},
                      NameCase{"Cp10000", "CP10000", false, "MACINTOSH"},
                      NameCase{"German", "GERMAN", false, "ISO646-DE"},
                      NameCase{"Swedish", "SWEDISH", false, "ISO646-SE"},
                      NameCase{"Mac", "MAC", false, "MACINTOSH"},
                      NameCase{"Cp866AsItIs", "CP866", false, "CP866"},
                      NameCase{"Koi8rAsItIs", "KOI8-R", false, "KOI8-R"},
                      NameCase{"Utf8AsItIs", "UTF-8", false, "UTF-8"},
                      NameCase{"UnknownAsItIs", "X-FOO", false, "X-FOO"},
                      NameCase{"CodePage", "437", true, "CP437"},
                      NameCase{"CodePageNamedLikeAnIdentifier", "ALT", true, "CPALT"}),
    table::CaseName());

TEST(IconvName, LongerThanItsRoomIsNone) {
  const std::string word(CHARSET_NAME_ROOM, 'A');
  const std::string_view fits = std::string_view(word).substr(1);
  char name[CHARSET_NAME_ROOM];
  EXPECT_TRUE(iconv_charset_name(CharsetIdentifier{fits, false}, name));
  EXPECT_EQ(name, fits);
  EXPECT_FALSE(iconv_charset_name(CharsetIdentifier{word, false}, name));
  EXPECT_TRUE(iconv_charset_name(CharsetIdentifier{fits.substr(2), true}, name));
  EXPECT_FALSE(iconv_charset_name(CharsetIdentifier{fits.substr(1), true}, name));
}

// --- decoding ----------------------------------------------------------------

struct DecodeCase {
  const char* name;
  const char* from;
  std::string bytes;
  std::string decoded;  // in UTF-8, control characters as they are
  std::uint64_t undecodable;
};

// Decodes `bytes` in chunks of `chunk` bytes.
std::string decoded_in_chunks(CharsetDecoder& decoder, const std::string& bytes,
                              std::size_t chunk) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += chunk)
    EXPECT_TRUE(decoder.decode(bytes.data() + at, std::min(chunk, bytes.size() - at), out));
  EXPECT_TRUE(decoder.finish(out));
  return out;
}

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheCharactersOfTheCodePage) {
  const DecodeCase& c = GetParam();
  CharsetDecoder decoder(c.from, "UTF-8");
  ASSERT_TRUE(decoder.is_open());
  EXPECT_EQ(decoded_in_chunks(decoder, c.bytes, c.bytes.size() + 1), c.decoded);
  EXPECT_EQ(decoder.undecodable_bytes(), c.undecodable);
}

// However the chunks cut the bytes, the decoding is the same.
TEST_P(Decoding, IsTheSameInChunksOfEverySize) {
  const DecodeCase& c = GetParam();
  for (std::size_t chunk = 1; chunk <= c.bytes.size(); ++chunk) {
    CharsetDecoder decoder(c.from, "UTF-8");
    ASSERT_TRUE(decoder.is_open());
    EXPECT_EQ(decoded_in_chunks(decoder, c.bytes, chunk), c.decoded) << chunk << " bytes a chunk";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    ::testing::Values(
        // CP437: C with cedilla, the double box corners and line, sharp s, the
        // cent sign at 0x9B (no control here), the Greek alpha.
        DecodeCase{"Cp437", "CP437", "\x80 \xC9\xCD\xBB \xE1 \x9B \xE0",
                   "\xC3\x87 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xC3\x9F \xC2\xA2 \xCE\xB1", 0},
        // CP866: A, p, r, Io, io of the Cyrillic alphabet.
        DecodeCase{"Cp866", "CP866", "\x80\xAF\xE0 \xF0\xF1",
                   "\xD0\x90\xD0\xBF\xD1\x80 \xD0\x81\xD1\x91", 0},
        // ISO-8859-1: e acute, the no-break space, and 0x9B, which is U+009B,
        // a control of the terminal, written as it is.
        DecodeCase{"Latin1", "ISO-8859-1", "caf\xE9\xA0\x9B[2J", "caf\xC3\xA9\xC2\xA0\xC2\x9B[2J",
                   0},
        // KOI8-R: a, A, the box line, io and Io.
        DecodeCase{"Koi8r", "KOI8-R", "\xC1\xE1\x80\xA3\xB3",
                   "\xD0\xB0\xD0\x90\xE2\x94\x80\xD1\x91\xD0\x81", 0},
        DecodeCase{"Utf8", "UTF-8", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xD0\x96",
                   "\xE2\x82\xAC \xF0\x9F\x98\x80 \xD0\x96", 0},
        DecodeCase{"Utf8Undecodable", "UTF-8",
                   "a\xFF"
                   "b\xC0\x80"
                   "c\x80",
                   "a\\xFFb\\xC0\\x80c\\x80", 4},
        DecodeCase{"Utf8CutByTheEnd", "UTF-8", "a\xE2\x82", "a\\xE2\\x82", 2},
        DecodeCase{"Utf8C1Control", "UTF-8",
                   "\xC2\x9B"
                   "1m",
                   "\xC2\x9B"
                   "1m",
                   0},
        // C0 controls and DEL: ESC, BEL, NUL, DEL, TAB, LF and CR.
        DecodeCase{"C0AndDel", "CP866", std::string("\x1B[0m\x07\t\n\r\x00\x7F", 10),
                   std::string("\x1B[0m\x07\t\n\r\x00\x7F", 10), 0},
        // What iconv passes from UTF-8 although it is none (above U+10FFFF,
        // five bytes), what it refuses (a surrogate, an overlong form), and
        // the hidden U+202E, which is valid: each byte of no valid sequence
        // is shown and counted.
        DecodeCase{"Utf8InvalidThatIconvPasses", "UTF-8",
                   "a\xF4\x90\x80\x80"
                   "b\xF8\x88\x80\x80\x80"
                   "c\xED\xA0\x80"
                   "d\xC0\xAF"
                   "e\xE2\x80\xAE",
                   "a\\xF4\\x90\\x80\\x80b\\xF8\\x88\\x80\\x80\\x80c\\xED\\xA0\\x80d\\xC0\\xAFe\xE2"
                   "\x80\xAE",
                   14},
        // UCS-4 of 0x7FFFFFFF, which iconv writes as six bytes, and of A.
        DecodeCase{"Ucs4AboveUnicode", "UCS-4",
                   std::string("\x7F\xFF\xFF\xFF\x00\x00\x00"
                               "A",
                               8),
                   "\\xFD\\xBF\\xBF\\xBF\\xBF\\xBFA", 6},
        // UTF-7: a bad byte ends the base64 run, and what follows is read as
        // direct characters again (without that, every later byte would not
        // decode), the line's end included.
        DecodeCase{"Utf7AfterABadByte", "UTF-7", "a+AGEA-bc\rd+AGE-", "aa\\x2Dbc\rda", 1},
        DecodeCase{"Utf7AfterABadByteInARun", "UTF-7", "a+ZeV!nLIqe-b\r",
                   "a\xE6\x97\xA5\\x21nLIqe-b\r", 1},
        // ISO-2022-JP: the designation of JIS X 0208 stays in force behind a
        // bad byte, up to the escape sequence back to ASCII.
        DecodeCase{"Iso2022JpAfterABadByte", "ISO-2022-JP", "a\x1B$B$3$s\xFF$K$A\x1B(Bb\r",
                   "a\xE3\x81\x93\xE3\x82\x93\\xFF\xE3\x81\xAB\xE3\x81\xA1"
                   "b\r",
                   1},
        DecodeCase{"Empty", "CP437", "", "", 0}),
    table::CaseName());

TEST(Decoding, ControlsAreWrittenAsTheyAre) {
  CharsetDecoder decoder("ISO-8859-1", "UTF-8");
  ASSERT_TRUE(decoder.is_open());
  EXPECT_EQ(decoded_in_chunks(decoder, "\x1B\x9B\xE9\x7F", 4), "\x1B\xC2\x9B\xC3\xA9\x7F");
}

// A character cut by a chunk's end is decoded with the next chunk, but one
// cut by the text's end is shown, and the next text starts afresh.
TEST(Decoding, TextEndShowsACutCharacterAndStartsAfresh) {
  CharsetDecoder decoder("UTF-8", "UTF-8");
  ASSERT_TRUE(decoder.is_open());
  std::string out;
  EXPECT_TRUE(decoder.decode("\xE2", 1, out));
  EXPECT_TRUE(decoder.decode("\x82", 1, out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(decoder.finish(out));
  EXPECT_EQ(out, "\\xE2\\x82");
  out.clear();
  EXPECT_TRUE(
      decoder.decode("\xAC"
                     "a",
                     2, out));
  EXPECT_TRUE(decoder.finish(out));
  EXPECT_EQ(out, "\\xACa");
  EXPECT_EQ(decoder.undecodable_bytes(), 3U);
}

// Into a target other than UTF-8: CP866's Zhe is KOI8-R's 0xF6; the euro
// sign, which KOI8-R lacks, is shown as its UTF-8 bytes.
TEST(Decoding, IntoAnotherTargetShowsWhatItCannotHold) {
  CharsetDecoder from_cp866("CP866", "KOI8-R");
  ASSERT_TRUE(from_cp866.is_open());
  EXPECT_EQ(decoded_in_chunks(from_cp866, "\x86\x1B", 2), "\xF6\x1B");
  CharsetDecoder from_utf8("UTF-8", "KOI8-R");
  ASSERT_TRUE(from_utf8.is_open());
  EXPECT_EQ(decoded_in_chunks(from_utf8, "\xD0\x96\xE2\x82\xAC\xFF", 1),
            "\xF6\\xE2\\x82\\xAC\\xFF");
}

TEST(Decoding, UnknownCharacterSetsOpenNoDecoder) {
  EXPECT_FALSE(CharsetDecoder("X-NO-SUCH-SET", "UTF-8").is_open());
  EXPECT_FALSE(CharsetDecoder("CP866", "X-NO-SUCH-SET").is_open());
  EXPECT_TRUE(CharsetDecoder("CP866", "utf8").is_open());
}

// --- the table of a character set of single bytes ------------------------

const char* const SINGLE_BYTE_SETS[] = {
    "CP437",      "CP850",       "CP852",       "CP866",      "CP1125",     "CP1250",
    "CP1251",     "CP1252",      "CP1253",      "CP1254",     "CP1257",     "KOI8-R",
    "KOI8-U",     "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
    "ISO-8859-8", "ISO-8859-15", "MACINTOSH",   "ASCII",      "ISO646-DE",  "CP037",
    "TIS-620",    "ARMSCII-8",   "GEORGIAN-PS", "VISCII",     "CP864"};

TEST(ByteTable, IsMadeForCharacterSetsOfSingleBytes) {
  for (const char* from : SINGLE_BYTE_SETS) {
    const CharsetDecoder decoder(from, "UTF-8");
    ASSERT_TRUE(decoder.is_open()) << from;
    EXPECT_NE(decoder.byte_forms(), nullptr) << from;
  }
}

// Sets of several bytes a character, of shift states, or that hold a
// character back for what may follow it (CP1255, CP1258 and TCVN compose
// letters and their marks) go through iconv; so does every set where the
// table is not asked for.
TEST(ByteTable, IsNotMadeForOtherCharacterSets) {
  for (const char* from : {"UTF-8", "UTF-7", "UTF-16LE", "UCS-4", "ISO-2022-JP", "SHIFT_JIS",
                           "EUC-JP", "GB18030", "BIG5", "CP1255", "CP1258", "TCVN"}) {
    const CharsetDecoder decoder(from, "UTF-8");
    ASSERT_TRUE(decoder.is_open()) << from;
    EXPECT_EQ(decoder.byte_forms(), nullptr) << from;
  }
  const CharsetDecoder by_iconv("CP866", "UTF-8", CharsetDecoder::Conversion::by_iconv_alone);
  ASSERT_TRUE(by_iconv.is_open());
  EXPECT_EQ(by_iconv.byte_forms(), nullptr);
}

// Through its table, a character set of single bytes decodes every byte as
// iconv does, with the same bytes counted as undecodable: into UTF-8, and
// into ASCII and KOI8-R, whose decoding shows the characters that they lack
// as the \xNN of their UTF-8 bytes; in chunks of every size.
TEST(ByteTable, DecodesAsIconvAloneDoes) {
  std::mt19937 random(866);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>(random() % 256);
  for (int byte = 0; byte < 256; ++byte) text += static_cast<char>(byte);
  for (const char* to : {"UTF-8", "ANSI_X3.4-1968", "KOI8-R"}) {
    for (const char* from : SINGLE_BYTE_SETS) {
      SCOPED_TRACE(std::string(from) + " into " + to);
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        CharsetDecoder by_table(from, to);
        CharsetDecoder by_iconv(from, to, CharsetDecoder::Conversion::by_iconv_alone);
        ASSERT_NE(by_table.byte_forms(), nullptr);
        EXPECT_EQ(decoded_in_chunks(by_table, text, chunk),
                  decoded_in_chunks(by_iconv, text, chunk))
            << chunk << " bytes a chunk";
        EXPECT_EQ(by_table.undecodable_bytes(), by_iconv.undecodable_bytes());
      }
    }
  }
}

// Through its table, a character set of single bytes finds the first byte
// that does not decode where iconv finds it, counted from the start of the
// text in hand: in a later chunk than the first, in the text behind one that
// has such bytes, and none in a text behind it that has none.
TEST(ByteTable, FindsTheFirstUndecodableByteAsIconvAloneDoes) {
  std::mt19937 random(1252);
  std::string later(5000, 'a');
  for (int i = 0; i < 600; ++i) later += static_cast<char>(random() % 256);
  const std::vector<std::string> texts = {later, later.substr(4990), "plain ASCII"};
  for (const char* from : SINGLE_BYTE_SETS) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(from) + ", " + std::to_string(chunk) + " bytes a chunk");
      CharsetDecoder by_table(from, "UTF-8");
      CharsetDecoder by_iconv(from, "UTF-8", CharsetDecoder::Conversion::by_iconv_alone);
      ASSERT_NE(by_table.byte_forms(), nullptr);
      for (const std::string& text : texts) {
        decoded_in_chunks(by_table, text, chunk);
        decoded_in_chunks(by_iconv, text, chunk);
        EXPECT_EQ(by_table.first_undecodable(), by_iconv.first_undecodable());
      }
      EXPECT_FALSE(by_table.first_undecodable().has_value());
    }
  }
  // ASCII holds the bytes below 0x80 alone: the first of the others is the
  // first that does not decode, behind the 5000 letters.
  CharsetDecoder ascii("ASCII", "UTF-8");
  decoded_in_chunks(ascii, later, 7);
  const auto high = std::find_if(later.begin(), later.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  ASSERT_NE(high, later.end());
  EXPECT_EQ(ascii.first_undecodable(), static_cast<std::uint64_t>(high - later.begin()));
}

// --- what a decoding lists -------------------------------------------------

struct ShownCase {
  const char* name;
  const char* target;  // the locale's character set
  const char* from;    // the message's
  std::string header_text;
  std::string header_shown;  // as a header line shows it
  std::string text;
  std::string text_shown;  // its display lines
};

// The listing of a header text and of a text of a message in `c.from`,
// decoded into `c.target`.
std::pair<std::string, std::string> decoded_listing(const ShownCase& c) {
  MessageDecoding decoding(c.target, nullptr);
  MessageHeader message;
  message.extensions = lines_of({{"CHRS", std::string(c.from) + " 2"}});
  decoding.begin_message(message);
  EXPECT_TRUE(decoding.decodes());
  const TempDir dir;
  const std::string header_path = dir.path() + "/header";
  const std::string text_path = dir.path() + "/text";
  {
    const StdoutCapture captured(header_path.c_str());
    Listing listing;
    decoding.put_text(listing, c.header_text);
  }
  {
    const StdoutCapture captured(text_path.c_str());
    Listing listing;
    decoding.list_text(listing, c.text.data(), c.text.size());
    decoding.end_text(listing);
  }
  return {read_file(header_path), read_file(text_path)};
}

class DecodedListing : public ::testing::TestWithParam<ShownCase> {
 protected:
  void SetUp() override {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// Whatever the run's form (a Listing of the raw form here), what a
// decoding lists is in the visible form of its target: a header text as a
// header field (CR and LF shown too), a text with its CR ending its lines.
TEST_P(DecodedListing, IsInTheVisibleFormOfItsTarget) {
  const auto [header, text] = decoded_listing(GetParam());
  EXPECT_EQ(header, GetParam().header_shown);
  EXPECT_EQ(text, GetParam().text_shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodedListing,
    ::testing::Values(
        // Into UTF-8: ESC, CR, LF, U+009B, e acute; in the text BEL, TAB
        // and LF, and CR as the line's end.
        ShownCase{"IntoUtf8", "UTF-8", "ISO-8859-1", "a\x1B[2J\r\n\x9B\xE9",
                  "a^[[2J^M^J\\xC2\\x9B\xC3\xA9", "x\x07\ty\nz\rw\r", "x^G\ty\nz\nw\n"},
        // U+202E, U+200B and U+FEFF as marks; bytes that are no UTF-8 as
        // \xNN, those that iconv passes too.
        ShownCase{"HiddenAndInvalidIntoUtf8", "UTF-8", "UTF-8",
                  "\xE2\x80\xAE\xE2\x80\x8B\xEF\xBB\xBF\xF4\x90\x80\x80",
                  "<U+202E><U+200B><U+FEFF>\\xF4\\x90\\x80\\x80",
                  "a\xE2\x80\xA8"
                  "b\r",
                  "a<U+2028>b\n"},
        // Into ASCII (the C locale): what it cannot hold as the \xNN of its
        // UTF-8 bytes, controls in caret form.
        ShownCase{"IntoAscii", "ANSI_X3.4-1968", "ISO-8859-1", "\x9B\xE9\x1B\n",
                  "\\xC2\\x9B\\xC3\\xA9^[^J", "\x7F\r", "^?\n"},
        // Into KOI8-R, whose box line is 0x80, which a terminal of single
        // bytes may take as a C1 control: shown as \xNN; Zhe is 0xF6.
        ShownCase{"IntoKoi8r", "KOI8-R", "CP866", "\xC4\x86", "\\x80\xF6", "\xC4\r", "\\x80\n"}),
    table::CaseName());

// Messages that name character sets in turn, more of them than a decoding
// keeps decoders of, and back: each is listed as a decoding of that message
// alone lists it, the decoders kept (of single bytes, and a stateful one)
// the same as new ones.
TEST(DecodedListingInTurn, EachMessageAsIfAlone) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const char* const sets[] = {"CP866",  "KOI8-R", "UTF-7", "CP437",  "ISO-8859-1",
                              "CP1251", "CP850",  "UTF-8", "CP852",  "KOI8-U",
                              "CP866",  "UTF-7",  "CP437", "X-NONE", "CP866"};
  std::string text;
  for (int byte = 1; byte < 256; ++byte) text += static_cast<char>(byte);
  text += "+AGE-a+ZeV!b\r";
  const auto list = [&text](MessageDecoding& decoding, const char* from) {
    MessageHeader message;
    message.extensions = lines_of({{"CHRS", std::string(from) + " 2"}});
    decoding.begin_message(message);
    const TempDir dir;
    const std::string path = dir.path() + "/listing";
    {
      const StdoutCapture captured(path.c_str());
      Listing listing;
      if (decoding.decodes()) {
        decoding.put_text(listing, text.substr(0, 40));
        decoding.list_text(listing, text.data(), text.size());
        decoding.end_text(listing);
      }
    }
    return read_file(path);
  };
  MessageDecoding in_turn("UTF-8", nullptr);
  for (const char* from : sets) {
    MessageDecoding alone("UTF-8", nullptr);
    EXPECT_EQ(list(in_turn, from), list(alone, from)) << from;
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
