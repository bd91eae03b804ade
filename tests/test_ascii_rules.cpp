// The small ASCII rules that every reader and writer shares: each byte's
// lower case, names in any case, hexadecimal digits, a chunk's text
// without its NUL, and an ID that names no origin.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ascii_rules.h"
#include "text_helpers.h"

namespace {

// Only the 26 letters A to Z change, whatever the locale: a byte of a
// national set or of UTF-8 (0xC0 to 0xDE look like Latin-1 capitals) stays.
TEST(AsciiRules, OnlyTheLettersAToZTakeALowerCase) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte >= 0x41 && byte <= 0x5A ? static_cast<char>(byte + 0x20) : c;
    EXPECT_EQ(pkt_ascii_lower(c), expected) << "byte " << byte;
  }
}

TEST(AsciiRules, NamesMatchInAnyCaseOfTheirLettersOnly) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"INTL", "intl", true},
      {"Chrs", "CHRS", true},
      {"CODEPAGE", "codepage", true},
      {"INTL", "INT", false},
      {"", "", true},
      {"FMPT", "TOPT", false},
      // '@' and '`' differ from 'A' and 'a' by the case bit alone, and are
      // no letters: they match nothing but themselves.
      {"@", "`", false},
      {"[", "{", false},
      {"\xC9", "\xE9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pkt_same_ascii_name(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(pkt_same_ascii_name(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(AsciiRules, HexDigitsOfTheLowFourBits) {
  const std::string upper = "0123456789ABCDEF";
  const std::string lower = "0123456789abcdef";
  for (unsigned value = 0; value < 64; ++value) {
    EXPECT_EQ(pkt_hex_digit(value), upper[value % 16]) << value;
    EXPECT_EQ(pkt_hex_digit_lower(value), lower[value % 16]) << value;
  }
}

TEST(AsciiRules, AByteThatIsNoCharacterIsShownAsBackslashXAndTwoDigits) {
  struct Case {
    unsigned char byte;
    const char* shown;
  };
  const Case cases[] = {{0x00, "\\x00"}, {0x0F, "\\x0F"}, {0x80, "\\x80"},
                        {0xAB, "\\xAB"}, {0xF0, "\\xF0"}, {0xFF, "\\xFF"}};
  for (const Case& c : cases) {
    char shown[HEX_BYTE_FORM_SIZE];
    pkt_put_hex_byte(shown, c.byte);
    EXPECT_EQ(std::string(shown, sizeof shown), c.shown) << int{c.byte};
  }
}

TEST(AsciiRules, AChunksTextLeavesOutTheNulThatEndsTheMessage) {
  struct Case {
    std::string bytes;
    std::int16_t length;
    std::string text;
    bool ends;
  };
  const Case cases[] = {
      {std::string("text\0", 5), 5, "text", true},
      {"text", 4, "text", false},
      {std::string("\0", 1), 1, "", true},
      // A NUL inside the chunk is no end: only its last byte tells.
      {std::string("a\0b", 3), 3, std::string("a\0b", 3), false},
      {"", 0, "", false},
      {"x", -1, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pkt_chunk_text(c.bytes.data(), c.length), c.text) << c.length;
    EXPECT_EQ(pkt_chunk_ends_text(c.bytes.data(), c.length), c.ends) << c.length;
  }
  EXPECT_EQ(pkt_chunk_text(nullptr, 0), "");
}

TEST(AsciiRules, AnIdWithALeadingBlankNamesNoOrigin) {
  EXPECT_TRUE(pkt_id_names_origin("2:250/20 12345678"));
  EXPECT_TRUE(pkt_id_names_origin("\"quoted\" 12345678"));
  EXPECT_TRUE(pkt_id_names_origin(""));
  // A blank behind the first byte is the origin's own.
  EXPECT_TRUE(pkt_id_names_origin("2:250/20 \"a b\" 12345678"));
  EXPECT_FALSE(pkt_id_names_origin(" 12345678"));
  EXPECT_FALSE(pkt_id_names_origin("  12345678"));
}

}  // namespace
