// The texts of the records: a stored line is the text whatever the text
// held before, and an empty line leaves it absent.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "packet_records.h"

namespace {

std::string line_of(std::size_t length, char first) {
  std::string line;
  for (std::size_t i = 0; i < length; ++i)
    line += static_cast<char>(first + static_cast<char>(i % 26));
  return line;
}

TEST(StoreText, EveryLengthOverEveryOther) {
  // Shorter, as long and longer lines over a text, within and beyond the
  // room it has, and from and to an absent text.
  for (std::size_t before = 0; before <= 40; ++before) {
    for (std::size_t after = 0; after <= 40; ++after) {
      Text text;
      ASSERT_TRUE(pkt_store_text(text, line_of(before, 'a')));
      ASSERT_EQ(text.has_value(), before > 0);
      const std::string line = line_of(after, 'A');
      ASSERT_TRUE(pkt_store_text(text, line));
      if (after == 0) {
        EXPECT_FALSE(text) << before << " then " << after;
      } else {
        ASSERT_TRUE(text) << before << " then " << after;
        EXPECT_EQ(*text, line) << before << " then " << after;
        EXPECT_EQ(text->c_str()[after], '\0');
      }
    }
  }
}

TEST(StoreText, KeepsTheRoomOfALongerText) {
  Text text;
  ASSERT_TRUE(pkt_store_text(text, std::string(100, 'x')));
  const char* room = text->data();
  ASSERT_TRUE(pkt_store_text(text, "short"));
  EXPECT_EQ(*text, "short");
  EXPECT_EQ(text->data(), room);
}

}  // namespace
