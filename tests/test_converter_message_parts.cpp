// The converter's pieces of a message: From and To texts split at their
// "@", the four-letter names of additional lines, and the queued progress.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "addressed_text.h"
#include "ascii_rules.h"
#include "progress_count.h"

namespace {

struct SplitCase {
  std::string text;
  std::string name;
  std::string address;
};

// Texts shorter than 16 characters, of 16, and longer, with the "@" in the
// first 16 and behind them, at their edges, twice, or not at all.
const SplitCase SPLIT_CASES[] = {
    {"Grace Kim@testnet#2:250/162", "Grace Kim", "testnet#2:250/162"},
    {"A@b", "A", "b"},
    {"testnet#2:250/1", "", "testnet#2:250/1"},
    {"testnet#2:250/10", "", "testnet#2:250/10"},
    {"testnet#2:250/100", "", "testnet#2:250/100"},
    {"@testnet#2:250/162", "", "testnet#2:250/162"},
    {"0123456789abcde@", "0123456789abcde", ""},
    {"0123456789abcdef@net#1:2/3", "0123456789abcdef", "net#1:2/3"},
    {"0123456789abcdefghij@net#1:2/3", "0123456789abcdefghij", "net#1:2/3"},
    {"a@b@net#1:2/3 and some more", "a", "b@net#1:2/3 and some more"},
    {"0123456789abcdefghij@x@y", "0123456789abcdefghij", "x@y"},
    {"\xC0\xE0 name with bytes above 0x7F@net#1:2/3", "\xC0\xE0 name with bytes above 0x7F",
     "net#1:2/3"},
};

TEST(SplitAtAt, GivesTheNameAndTheAddress) {
  for (const SplitCase& c : SPLIT_CASES) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const AddressedText split = pkt_split_at_at(c.text);
    EXPECT_EQ(split.name, c.name);
    EXPECT_EQ(split.address, c.address);
    // The address ends where the text does, at its NUL.
    EXPECT_EQ(split.address.data() + split.address.size(), c.text.c_str() + c.text.size());
  }
}

struct NameCase {
  const char* name;
  bool matches;
};

const NameCase PRIV_CASES[] = {
    {"PRIV", true},     {"priv", true},     {"PrIv", true},  {"pRIV", true},  {"PRIVATE", false},
    {"PRI", false},     {"", false},        {"PRIU", false}, {"0RIV", false}, {"\xD0RIV", false},
    {"P\x12IV", false}, {"PRI\x16", false}, {"INTL", false},
};

TEST(FourLetterName, MatchesTheLettersInEitherCaseOnly) {
  for (const NameCase& c : PRIV_CASES) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\"");
    EXPECT_EQ(pkt_same_ascii_name(c.name, "PRIV"), c.matches);
  }
}

// The counts queued and shown wherever the queue asks, and at the end, are
// the counts one after the other, each with its CR; a count held at its
// value is queued again as it stands, and a count that is not the one
// before it raised by one is shown as it is. The queue asks to be shown
// exactly when it holds more than HAND_OVER_SIZE bytes.
TEST(ProgressCount, ShowsEveryQueuedCountInOrder) {
  static_assert(ProgressCount::HAND_OVER_SIZE == 4059);
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ProgressCount progress;
  std::string expected;
  std::size_t queued = 0;
  int shown = 0;
  for (int count = 1; count <= 12000; ++count) {
    const std::string text = std::to_string(count) + "\r";
    expected += text;
    queued += text.size();
    const bool room = progress.queue(static_cast<std::uint64_t>(count));
    ASSERT_EQ(room, queued <= ProgressCount::HAND_OVER_SIZE) << count;
    if (!room) {
      progress.show(stream);
      queued = 0;
      ++shown;
    }
  }
  ASSERT_TRUE(progress.queue(12000));
  expected += "12000\r";
  progress.show(stream);
  ASSERT_TRUE(progress.queue(2147483647));
  ASSERT_TRUE(progress.queue(2147483647));
  ASSERT_TRUE(progress.queue(7));
  ASSERT_TRUE(progress.queue(8));
  expected += "2147483647\r2147483647\r7\r8\r";
  progress.show(stream);
  progress.show(stream);  // nothing is queued: nothing more
  EXPECT_GT(shown, 10);
  std::rewind(stream);
  std::string written;
  for (int c = 0; (c = std::fgetc(stream)) != EOF;) written += static_cast<char>(c);
  std::fclose(stream);
  EXPECT_EQ(written, expected);
}

}  // namespace
