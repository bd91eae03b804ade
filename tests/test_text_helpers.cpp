// The text clean-up helpers: control characters, trailing CRs, message IDs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text_helpers.h"

namespace {

// A writable heap copy of exactly the text and its NUL, so that the address
// sanitizer catches any access behind the end.
std::vector<char> writable(const std::string& text) {
  // The end pointer runs one past the text, so the NUL is copied too. An empty text still gives
  // one byte, and data() points to a real, empty C string.
  return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

// Makes control and high bytes visible in failure messages: 0x8D has the halves 8 and D and comes
// out as \x8D. A backslash in the text is not escaped itself.
std::string shown(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, 0x8D would be negative, and shifting it would index before the start
    // of HEX.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      static const char HEX[] = "0123456789ABCDEF";
      out += "\\x";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    }
  }
  return out;
}

// --- clean text ----------------------------------------------------------

struct CleanCase {
  std::string text;
  // The length handed to the helper, not always that of the text. The last row passes 2 for a text
  // of 5 bytes, so what is left in the buffer is longer than the returned length.
  std::int16_t length;
  std::string cleaned;
  std::int16_t result;
};

// In the first row 9 bytes go in, the tab becomes a blank, and LF and 0x8D are dropped, which
// leaves 7. The literal before "b" is split because b is a hex digit and would be read as part of
// the \x03 escape.
const CleanCase CLEAN_CASES[] = {
    {"p\tq\nr\x1Fs\r\x8D", 9,
     "p q"
     "r\x1Fs\r",
     7},
    {"\n\n\n", 3, "", 0},
    {"plain text", 10, "plain text", 10},
    {"\t\t", 2, "  ", 2},
    {"a\x01\x02\x03"
     "b",
     5, "ab", 2},
    {"\x1B[1m", 4, "[1m", 3},
    {"\x1E\x1F", 2, "\x1F", 1},  // 30 goes, 31 stays
    {"\r\r", 2, "\r\r", 2},
    {"\x7F\x80\x8C\x8D\x8E\xFF", 6, "\x7F\x80\x8C\x8E\xFF", 5},  // of the high bytes only 0x8D
    {"\x8D\x8D"
     "x\x8D",
     4, "x", 1},
    {"", 0, "", 0},
    // The walk ends where the length reaches 0, whatever stands behind.
    {"\n\nab\n", 2, "ab\n", 0},
};

TEST(CleanText, RemovesControlCharacters) {
  for (const CleanCase& c : CLEAN_CASES) {
    SCOPED_TRACE("text \"" + shown(c.text) + "\"");
    std::vector<char> text = writable(c.text);
    EXPECT_EQ(pkt_clean_text(text.data(), c.length), c.result);
    // The buffer is read up to its NUL, so this also checks that the NUL moved up behind the
    // shortened text.
    EXPECT_EQ(shown(text.data()), shown(c.cleaned));
  }
}

TEST(CleanText, TreatsEachByteByItsClass) {
  for (int byte = 1; byte <= 255; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    // The neighbours a and b show whether the rest of the text closes up when the middle byte
    // goes. NUL is left out of the loop, as it would end the text.
    std::vector<char> text = writable(std::string{'a', static_cast<char>(byte), 'b'});
    const std::int16_t length = pkt_clean_text(text.data(), 3);
    // Tab is also below 30, so it has to be tested before the range of removed bytes.
    if (byte == '\t') {
      EXPECT_EQ(length, 3);
      EXPECT_STREQ(text.data(), "a b");
    } else if ((byte <= 30 && byte != '\r') || byte == 0x8D) {
      EXPECT_EQ(length, 2);
      EXPECT_STREQ(text.data(), "ab");
    } else {
      EXPECT_EQ(length, 3);
      EXPECT_EQ(static_cast<unsigned char>(text[1]), byte);
    }
  }
}

TEST(CleanText, NoText) { EXPECT_EQ(pkt_clean_text(nullptr, 0), 0); }

// --- strip CR ------------------------------------------------------------

struct StripCase {
  std::string text;
  std::string stripped;
};

const StripCase STRIP_CASES[] = {
    {"xyz\r\r", "xyz"}, {"\r\r\r", ""}, {"xy\rz", "xy\rz"}, {"\rx", "\rx"},
    {"x\r\n", "x\r\n"}, {"x \r", "x "}, {"", ""},
};

TEST(StripCr, RemovesTrailingCrsOnly) {
  for (const StripCase& c : STRIP_CASES) {
    SCOPED_TRACE("text \"" + shown(c.text) + "\"");
    std::vector<char> text = writable(c.text);
    // The text is cut in place and the same pointer comes back, so a call can stand inside an
    // expression.
    EXPECT_EQ(pkt_strip_cr(text.data()), text.data());
    EXPECT_EQ(shown(text.data()), shown(c.stripped));
  }
  EXPECT_EQ(pkt_strip_cr(nullptr), nullptr);
}

// --- split ID ------------------------------------------------------------

constexpr std::int32_t UNTOUCHED = 999;

// A null origin means that the call fails and returns null. An empty origin is a success, as for
// the address "user@", which has nothing behind its "@".
struct SplitCase {
  const char* id;       // nullptr for absent
  const char* address;  // nullptr for absent
  const char* origin;   // nullptr for none
  std::int32_t serial;  // UNTOUCHED when none
};

// An ID that begins with a blank takes its origin from the address; otherwise the origin is the
// ID's own text up to the first blank. A quoted origin keeps its opening quote and loses the
// closing one, and in a run of quotes the last one closes. The serial is read as decimal digits,
// so 0001abcd stops at the a and gives 1. The lowest serial is written as a subtraction because
// 2147483648 does not fit an int.
const SplitCase SPLIT_CASES[] = {
    {" 12345", "user@testnet#1:2/3", "testnet#1:2/3", 12345},
    {" 12345", nullptr, nullptr, UNTOUCHED},
    {" 12345", "", nullptr, UNTOUCHED},
    {"   42", "testnet#1:2/3", "testnet#1:2/3", 42},  // no "@": the whole text
    {" 42", "a@b@c", "b@c", 42},                      // behind the first "@"
    {" 42", "user@", "", 42},
    {" ", "net#1:2/3", "net#1:2/3", 0},
    {" -1", "net#1:2/3", "net#1:2/3", -1},
    {" 4294967297", "net#1:2/3", "net#1:2/3", 1},  // modulo 2^32
    {" 2147483648", "net#1:2/3", "net#1:2/3", -2147483647 - 1},
    {" 0001abcd", "net#1:2/3", "net#1:2/3", 1},
    {"testnet#1:2/3 12345", "ignored@x", "testnet#1:2/3", 12345},
    {"testnet#1:2/3 12345", nullptr, "testnet#1:2/3", 12345},
    {"testnet#1:2/3", nullptr, nullptr, UNTOUCHED},
    {"net#1:2/3\t5", nullptr, nullptr, UNTOUCHED},  // a tab is no blank
    {"net#1:2/3 \t5", nullptr, "net#1:2/3", 5},
    {"net#1:2/3   \"\" 99", nullptr, "net#1:2/3", 99},  // blanks and quotes skipped
    {"net#1:2/3 x5", nullptr, "net#1:2/3", 0},
    {"\"a b\" 7", nullptr, "\"a b", 7},
    {"\"a b 7", nullptr, nullptr, UNTOUCHED},
    {"\"a\"\"b\" 7", nullptr, "\"a\"", 0},  // read at the b
    {"\"a\"\" 7", nullptr, "\"a\"", 7},
    {"\"a\"b 7", nullptr, "\"a", 0},
    {"\"\"", nullptr, "\"", 0},
    {"\"\"\"", nullptr, "\"\"", 0},
    {"\"", nullptr, nullptr, UNTOUCHED},
    {"", "net#1:2/3", nullptr, UNTOUCHED},
    {nullptr, "net#1:2/3", nullptr, UNTOUCHED},
};

TEST(SplitId, SplitsOriginAndSerial) {
  for (const SplitCase& c : SPLIT_CASES) {
    SCOPED_TRACE(std::string("id \"") + (c.id ? c.id : "(none)") + "\" address \"" +
                 (c.address ? c.address : "(none)") + "\"");
    std::vector<char> id = writable(c.id ? c.id : "");
    std::vector<char> address = writable(c.address ? c.address : "");
    // Set afresh for each case, so that a failing call that still writes a serial is noticed.
    std::int32_t serial = UNTOUCHED;
    const char* origin =
        pkt_split_id(c.id ? id.data() : nullptr, c.address ? address.data() : nullptr, &serial);
    if (c.origin == nullptr) {
      EXPECT_EQ(origin, nullptr);
    } else {
      ASSERT_NE(origin, nullptr);
      EXPECT_STREQ(origin, c.origin);
    }
    EXPECT_EQ(serial, c.serial);
  }
}

TEST(SplitId, LongOriginsAreCutAt255Characters) {
  struct LongCase {
    std::string id;
    std::string address;
    std::string origin;
    std::int32_t serial;
  };
  // The limit counts the opening quote: one quote and 254 z make 255. Cutting the origin does not
  // move the place where the serial is read, so 300 y and " 6" still give 6. The last row would
  // show remains of a longer origin left in the buffer.
  const LongCase cases[] = {
      {" 5", "u@" + std::string(300, 'x'), std::string(255, 'x'), 5},
      {std::string(300, 'y') + " 6", "", std::string(255, 'y'), 6},
      {std::string(255, 'y') + " 7", "", std::string(255, 'y'), 7},
      {std::string(254, 'y') + " 8", "", std::string(254, 'y'), 8},
      {"\"" + std::string(299, 'z') + "\" 9", "", "\"" + std::string(254, 'z'), 9},
      {"ab 10", "", "ab", 10},  // a short text after a long one
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE("id of " + std::to_string(c.id.size()) + " characters");
    std::vector<char> id = writable(c.id);
    std::vector<char> address = writable(c.address);
    std::int32_t serial = UNTOUCHED;
    const char* origin = pkt_split_id(id.data(), address.data(), &serial);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(std::string(origin), c.origin);
    EXPECT_EQ(serial, c.serial);
  }
}

TEST(SplitId, FailureLeavesBufferAndSerial) {
  std::int32_t serial = 0;
  const char* origin = pkt_split_id("net#1:2/3 5", nullptr, &serial);
  ASSERT_NE(origin, nullptr);
  // Three ways to fail: no blank behind the origin, a leading blank with an empty address, and a
  // quote that is not closed.
  EXPECT_EQ(pkt_split_id("nospace", nullptr, &serial), nullptr);
  EXPECT_EQ(pkt_split_id(" 6", "", &serial), nullptr);
  EXPECT_EQ(pkt_split_id("\"open 7", nullptr, &serial), nullptr);
  EXPECT_EQ(serial, 5);
  EXPECT_STREQ(origin, "net#1:2/3");
  // The next success overwrites the same buffer.
  EXPECT_EQ(pkt_split_id("other 8", nullptr, &serial), origin);
  // An origin lasts until the next call that succeeds; a caller that needs it for longer has to
  // copy it first.
  EXPECT_STREQ(origin, "other");
}

}  // namespace
