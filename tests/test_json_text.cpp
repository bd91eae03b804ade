// Texts in JSON strings: every character that is escaped, at every offset
// in a word of eight bytes, in both escapes; bytes of no UTF-8 sequence
// shown and counted; the base64 of RFC 4648's vectors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "charset_decoder.h"
#include "json_text.h"
#include "test_cases.h"
#include "text_decoding.h"

namespace {

using table::PrintTo;

struct Escape {
  const char* name;
  std::string bytes;
  std::string utf8;   // inside the string, with JsonEscapes::utf8
  std::string ascii;  // with JsonEscapes::ascii
  std::size_t undecodable = 0;
};

const Escape ESCAPES[] = {
    {"Nul", std::string(1, '\0'), "\\u0000", "\\u0000"},
    {"Bel", "\x07", "\\u0007", "\\u0007"},
    {"Backspace", "\b", "\\b", "\\b"},
    {"Tab", "\t", "\\t", "\\t"},
    {"LineFeed", "\n", "\\n", "\\n"},
    {"FormFeed", "\f", "\\f", "\\f"},
    {"CarriageReturn", "\r", "\\r", "\\r"},
    {"Escape", "\x1b", "\\u001b", "\\u001b"},
    {"UnitSeparator", "\x1f", "\\u001f", "\\u001f"},
    {"Quote", "\"", "\\\"", "\\\""},
    {"Backslash", "\\", "\\\\", "\\\\"},
    {"Delete", "\x7f", "\\u007f", "\\u007f"},
    {"FirstC1", "\xc2\x80", "\\u0080", "\\u0080"},
    {"Csi", "\xc2\x9b", "\\u009b", "\\u009b"},
    {"LastC1", "\xc2\x9f", "\\u009f", "\\u009f"},
    {"NoBreakSpace", "\xc2\xa0", "\xc2\xa0", "\\u00a0"},
    {"EAcute", "\xc3\xa9", "\xc3\xa9", "\\u00e9"},
    {"Euro", "\xe2\x82\xac", "\xe2\x82\xac", "\\u20ac"},
    {"LineSeparator", "\xe2\x80\xa8", "\\u2028", "\\u2028"},
    {"ParagraphSeparator", "\xe2\x80\xa9", "\\u2029", "\\u2029"},
    {"RightToLeftOverride", "\xe2\x80\xae", "\\u202e", "\\u202e"},
    {"ZeroWidthSpace", "\xe2\x80\x8b", "\\u200b", "\\u200b"},
    {"ByteOrderMark", "\xef\xbb\xbf", "\\ufeff", "\\ufeff"},
    {"Emoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\\ud83d\\ude00"},
    {"Tag", "\xf3\xa0\x80\x81", "\\udb40\\udc01", "\\udb40\\udc01"},
    {"ByteOfNoSequence", "\xff", "\\\\xFF", "\\\\xFF", 1},
    {"AboveU10FFFF", "\xf4\x90\x80\x80", "\\\\xF4\\\\x90\\\\x80\\\\x80",
     "\\\\xF4\\\\x90\\\\x80\\\\x80", 4},
    {"Surrogate", "\xed\xa0\x80", "\\\\xED\\\\xA0\\\\x80", "\\\\xED\\\\xA0\\\\x80", 3},
    {"Overlong", "\xc0\xaf", "\\\\xC0\\\\xAF", "\\\\xC0\\\\xAF", 2},
};

class JsonTextEscapes : public ::testing::TestWithParam<Escape> {};

// Behind 0 to 8 plain characters and before as many, so that the word
// scan meets the character at every offset; read back by a JSON parser.
TEST_P(JsonTextEscapes, AtEveryOffsetInBothEscapes) {
  const Escape& e = GetParam();
  for (std::size_t before = 0; before <= 8; ++before) {
    const std::string plain(before, 'x');
    std::string text = plain;
    text += e.bytes;
    text += plain;
    for (const JsonEscapes escapes : {JsonEscapes::utf8, JsonEscapes::ascii}) {
      std::string out;
      EXPECT_EQ(append_json_text(out, text.data(), text.size(), escapes), e.undecodable);
      std::string expected = plain;
      expected += escapes == JsonEscapes::utf8 ? e.utf8 : e.ascii;
      expected += plain;
      EXPECT_EQ(out, expected);
      const nlohmann::json read = nlohmann::json::parse('"' + out + '"', nullptr, false);
      ASSERT_FALSE(read.is_discarded()) << out;
      if (e.undecodable == 0) {
        EXPECT_EQ(read.get<std::string>(), text);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, JsonTextEscapes, ::testing::ValuesIn(ESCAPES),
                         table::CaseName());

// The ASCII at the start of a text: up to the first byte of 0x80 or above.
TEST(JsonText, AsciiStopsAtTheFirstHighByte) {
  std::string out;
  EXPECT_EQ(append_json_ascii(out, "ab\x7f\"c\xc3\xa9", 7), 5U);
  EXPECT_EQ(out, "ab\\u007f\\\"c");
}

struct Base64Case {
  const char* name;
  std::string bytes;
  std::string encoded;
};

class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, IsRfc4648s) {
  std::string out = "<";
  append_base64(out, GetParam().bytes.data(), GetParam().bytes.size());
  EXPECT_EQ(out, "<" + GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Base64,
                         ::testing::Values(Base64Case{"Empty", "", ""},
                                           Base64Case{"F", "f", "Zg=="},
                                           Base64Case{"Fo", "fo", "Zm8="},
                                           Base64Case{"Foo", "foo", "Zm9v"},
                                           Base64Case{"Foob", "foob", "Zm9vYg=="},
                                           Base64Case{"Fooba", "fooba", "Zm9vYmE="},
                                           Base64Case{"Foobar", "foobar", "Zm9vYmFy"},
                                           Base64Case{"HighBytes", "\xff\xfe\xfd", "//79"},
                                           Base64Case{"Nul", std::string(2, '\0'), "AAA="}),
                         table::CaseName());

// The texts of a character set of single bytes written through the JSON
// forms of its bytes: the escapes of what iconv alone decodes them into,
// every byte value in random texts, with the same bytes counted as shown
// \xNN, in both escapes.
TEST(JsonForms, AreTheEscapesOfTheDecodingByIconv) {
  std::mt19937 random(5003);
  std::string text;
  for (int i = 0; i < 4000; ++i) text += static_cast<char>(random() % 256);
  for (int byte = 0; byte < 256; ++byte) text += static_cast<char>(byte);
  for (const JsonEscapes escapes : {JsonEscapes::utf8, JsonEscapes::ascii}) {
    for (const char* from :
         {"CP866", "CP437", "ISO-8859-1", "KOI8-R", "ASCII", "ISO-8859-8", "CP1251", "CP037"}) {
      SCOPED_TRACE(from);
      TextDecoding decoding(nullptr, escapes);
      ExtensionLine chrs;
      chrs.name = "CHRS";
      chrs.value = std::string(from) + " 2";
      decoding.choose(&chrs);
      const ByteForms* forms = decoding.json_forms();
      ASSERT_NE(forms, nullptr);
      std::string written(forms->room_for(text.size()), '\0');
      written.resize(static_cast<std::size_t>(
          decoding.write_json(text.data(), text.size(), written.data()) - written.data()));

      CharsetDecoder by_iconv(from, "UTF-8", CharsetDecoder::Conversion::by_iconv_alone);
      std::string decoded;
      ASSERT_TRUE(by_iconv.decode(text.data(), text.size(), decoded));
      ASSERT_TRUE(by_iconv.finish(decoded));
      std::string expected;
      const std::size_t unshown =
          append_json_text(expected, decoded.data(), decoded.size(), escapes);
      EXPECT_EQ(written, expected);
      EXPECT_EQ(decoding.undecodable_bytes(), by_iconv.undecodable_bytes() + unshown);
    }
  }
}

// Headers that name character sets in turn, more of them than the
// decoding keeps decoders of, and back: each text as a decoding of that
// header alone gives it, with its own count of undecodable bytes.
TEST(JsonForms, SetsNamedInTurnAsIfAlone) {
  std::string text;
  for (int byte = 1; byte < 256; ++byte) text += static_cast<char>(byte);
  const auto decoded = [&text](TextDecoding& decoding, const char* from) {
    ExtensionLine chrs;
    chrs.name = "CHRS";
    chrs.value = std::string(from) + " 2";
    decoding.choose(&chrs);
    std::string out;
    if (const ByteForms* forms = decoding.json_forms()) {
      out.resize(forms->room_for(text.size()));
      out.resize(static_cast<std::size_t>(
          decoding.write_json(text.data(), text.size(), out.data()) - out.data()));
    } else {
      EXPECT_TRUE(decoding.decode(text.data(), text.size(), out) && decoding.finish(out));
    }
    return out + "|" + std::to_string(decoding.undecodable_bytes());
  };
  TextDecoding in_turn(nullptr, JsonEscapes::utf8);
  for (const char* from : {"CP866", "KOI8-R", "UTF-7", "CP437", "ISO-8859-1", "CP1251", "CP850",
                           "ASCII", "CP852", "KOI8-U", "CP866", "UTF-7", "ASCII", "CP866"}) {
    TextDecoding alone(nullptr, JsonEscapes::utf8);
    EXPECT_EQ(decoded(in_turn, from), decoded(alone, from)) << from;
  }
}

}  // namespace
