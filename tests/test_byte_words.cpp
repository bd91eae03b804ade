// The byte tricks against their plain references: the word loads and
// stores on random words, the short copies and comparisons on every count
// up to 100, the scans with their stop at every offset. The buffers hold
// exactly the bytes a call may read, so that the address sanitizer reports a
// read behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "byte_words.h"

namespace {

// Exactly `count` bytes on the heap.
std::vector<char> filled(std::size_t count, char fill = 'a') {
  return std::vector<char>(count, fill);
}

TEST(ByteWords, LoadsAndStoresGiveTheLittleEndianBytes) {
  std::mt19937_64 random(23);
  for (int round = 0; round < 10000; ++round) {
    const std::uint64_t value = random();
    std::array<unsigned char, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    ASSERT_EQ(pkt_load_le64(bytes.data()), value);

    const auto low16 = static_cast<std::uint16_t>(value);
    const auto low32 = static_cast<std::uint32_t>(value);
    for (const bool plain : {false, true}) {
      std::array<unsigned char, 6> stored{};
      stored.fill(0xEE);
      if (plain)
        pkt_store_le16_plain(stored.data() + 1, low16);
      else
        pkt_store_le16(stored.data() + 1, low16);
      ASSERT_EQ(stored, (std::array<unsigned char, 6>{0xEE, bytes[0], bytes[1], 0xEE, 0xEE, 0xEE}));
      stored.fill(0xEE);
      if (plain)
        pkt_store_le32_plain(stored.data() + 1, low32);
      else
        pkt_store_le32(stored.data() + 1, low32);
      ASSERT_EQ(stored,
                (std::array<unsigned char, 6>{0xEE, bytes[0], bytes[1], bytes[2], bytes[3], 0xEE}));
      std::array<unsigned char, 10> stored64{};
      stored64.fill(0xEE);
      if (plain)
        pkt_store_le64_plain(stored64.data() + 1, value);
      else
        pkt_store_le64(stored64.data() + 1, value);
      ASSERT_EQ(stored64,
                (std::array<unsigned char, 10>{0xEE, bytes[0], bytes[1], bytes[2], bytes[3],
                                               bytes[4], bytes[5], bytes[6], bytes[7], 0xEE}));
    }
  }
}

// Two runs of 8 bytes give the same word exactly where they are the same.
TEST(ByteWords, WordLoadTellsEveryByte) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 1000; ++round) {
    std::array<unsigned char, 8> a{};
    for (unsigned char& byte : a) byte = static_cast<unsigned char>(random());
    std::array<unsigned char, 8> b = a;
    ASSERT_EQ(pkt_load_word(a.data()), pkt_load_word(b.data()));
    for (std::size_t at = 0; at < b.size(); ++at) {
      b[at] ^= static_cast<unsigned char>(1 + random() % 255);
      ASSERT_NE(pkt_load_word(a.data()), pkt_load_word(b.data())) << round << " " << at;
      b[at] = a[at];
    }
  }
}

// Every byte value at every place of a word, among neighbours that are
// blanks, bytes next to a blank and random bytes: the blanks marked are
// those of the plain test, and those are the blanks.
TEST(ByteWords, BlankBytesAreMarkedAsThePlainTestMarksThem) {
  std::mt19937_64 random(11);
  const std::array<std::uint64_t, 5> neighbours = {0x2020202020202020u, 0x2121212121212121u,
                                                   0x1F1F1F1F1F1F1F1Fu, 0xA0A0A0A0A0A0A0A0u, 0};
  for (int place = 0; place < 8; ++place) {
    for (std::uint64_t value = 0; value < 256; ++value) {
      for (std::size_t round = 0; round < 10; ++round) {
        const std::uint64_t around = round < neighbours.size() ? neighbours[round] : random();
        const int shift = 8 * place;
        const std::uint64_t word = (around & ~(std::uint64_t{0xFF} << shift)) | value << shift;
        std::uint64_t expected = 0;
        for (int i = 0; i < 8; ++i)
          if ((word >> (8 * i) & 0xFFu) == 0x20) expected |= std::uint64_t{0x80} << (8 * i);
        ASSERT_EQ(pkt_blank_bytes_plain(word), expected) << std::hex << word;
        ASSERT_EQ(pkt_blank_bytes(word), expected) << std::hex << word;
      }
    }
  }
}

// Short copies: every count copies exactly its bytes and touches nothing
// beside them.
TEST(ByteWords, CopiesEveryCountExactly) {
  constexpr std::size_t GUARD = 40;
  for (std::size_t count = 0; count <= 100; ++count) {
    const std::unique_ptr<unsigned char[]> source(new unsigned char[count + 1]);
    for (std::size_t i = 0; i < count; ++i) source[i] = static_cast<unsigned char>(i * 7 + 1);
    for (const bool plain : {false, true}) {
      std::vector<unsigned char> target(GUARD + count + GUARD, 0xEE);
      if (plain)
        pkt_copy_bytes_plain(target.data() + GUARD, source.get(), count);
      else
        pkt_copy_bytes(target.data() + GUARD, source.get(), count);
      for (std::size_t i = 0; i < target.size(); ++i) {
        const bool inside = i >= GUARD && i < GUARD + count;
        const unsigned char expected = inside ? source[i - GUARD] : 0xEE;
        ASSERT_EQ(target[i], expected)
            << "count " << count << ", byte " << i << ", plain " << plain;
      }
    }
  }
}

// Short comparisons: every count tells a difference in any one of its
// bytes, as the plain comparison does.
TEST(ByteWords, ComparisonTellsADifferenceInEveryByteOfEveryCount) {
  for (std::size_t count = 0; count <= 100; ++count) {
    const std::unique_ptr<unsigned char[]> a(new unsigned char[count + 1]);
    const std::unique_ptr<unsigned char[]> b(new unsigned char[count + 1]);
    for (std::size_t i = 0; i < count; ++i) a[i] = b[i] = static_cast<unsigned char>(i * 7 + 1);
    EXPECT_TRUE(pkt_same_bytes(a.get(), b.get(), count)) << count;
    EXPECT_TRUE(pkt_same_bytes_plain(a.get(), b.get(), count)) << count;
    for (std::size_t at = 0; at < count; ++at) {
      b[at] ^= 0x80;
      EXPECT_FALSE(pkt_same_bytes(a.get(), b.get(), count)) << count << " " << at;
      EXPECT_FALSE(pkt_same_bytes_plain(a.get(), b.get(), count)) << count << " " << at;
      b[at] ^= 0x80;
    }
  }
}

// The cut of header lines: the first CR or NUL, wherever it stands in the
// sixteen-byte steps, and the bytes behind the last whole step.
TEST(ByteWords, LineStopWithNoneInTheBytesGivesTheCount) {
  for (std::size_t count = 0; count <= 70; ++count) {
    const std::vector<char> bytes = filled(count);
    EXPECT_EQ(pkt_line_stop(bytes.data(), count), count) << count;
    EXPECT_EQ(pkt_line_stop_bytewise(bytes.data(), count), count) << count;
  }
}

TEST(ByteWords, LineStopFindsTheFirstCrOrNulAtEveryOffset) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                                  std::size_t{47}, std::size_t{64}, std::size_t{256}}) {
    for (std::size_t at = 0; at < count; ++at) {
      for (const char stop : {'\r', '\0'}) {
        std::vector<char> bytes = filled(count);
        bytes[at] = stop;
        // A later stop of the other kind does not count.
        if (at + 1 < count) bytes[count - 1] = stop == '\r' ? '\0' : '\r';
        EXPECT_EQ(pkt_line_stop(bytes.data(), count), at) << count << " " << at;
        EXPECT_EQ(pkt_line_stop_bytewise(bytes.data(), count), at) << count << " " << at;
      }
    }
  }
}

TEST(ByteWords, LineStopLooksAtNothingButCrAndNul) {
  // LF, bytes above 127 and every other byte pass; the stop behind them is found.
  std::string bytes;
  for (int c = 1; c < 256; ++c)
    if (c != '\r') bytes += static_cast<char>(c);
  bytes += '\r';
  EXPECT_EQ(pkt_line_stop(bytes.data(), bytes.size()), bytes.size() - 1);
  EXPECT_EQ(pkt_line_stop_bytewise(bytes.data(), bytes.size()), bytes.size() - 1);
}

// The stop of a JSON string's run: every byte value at every offset of
// texts around the sixteen bytes of a step, behind bytes that pass.
TEST(ByteWords, JsonStopFindsEveryByteItStopsAtAndNoOther) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<char>(value);
    const bool stops = value < 0x20 || value == '"' || value == '\\' || value >= 0x7F;
    for (std::size_t count = 1; count <= 40; ++count) {
      for (std::size_t at = 0; at < count; ++at) {
        std::vector<char> bytes = filled(count);
        bytes[at] = c;
        const std::size_t expected = stops ? at : count;
        ASSERT_EQ(pkt_json_stop(bytes.data(), count), expected) << value << " " << at;
        ASSERT_EQ(pkt_json_stop_bytewise(bytes.data(), count), expected) << value << " " << at;
      }
    }
  }
}

// The stop of a run that the visible form keeps: every byte value at every
// offset of texts of every length around the steps of eight and sixteen
// bytes, behind bytes that pass, and a second stop behind the first.
TEST(ByteWords, VisibleStopFindsEveryByteItStopsAtAndNoOther) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<char>(value);
    const bool stops = value < 0x20 || value >= 0x7F;
    for (std::size_t count = 1; count <= 40; ++count) {
      for (std::size_t at = 0; at < count; ++at) {
        std::vector<char> bytes = filled(count);
        bytes[at] = c;
        if (at + 3 < count) bytes[at + 3] = '\x1b';
        const std::size_t expected = stops ? at : at + 3 < count ? at + 3 : count;
        ASSERT_EQ(pkt_visible_stop(bytes.data(), count), expected) << value << " " << at;
        ASSERT_EQ(pkt_visible_stop_bytewise(bytes.data(), count), expected) << value << " " << at;
      }
    }
  }
}

// The blanks of sixteen bytes: every byte value at every offset, beside a
// blank elsewhere.
TEST(ByteWords, BlankMaskOfSixteenTellsEveryByte) {
  for (int value = 0; value < 256; ++value) {
    for (unsigned at = 0; at < 16; ++at) {
      std::vector<char> bytes = filled(16);
      bytes[at] = static_cast<char>(value);
      bytes[(at + 5) % 16] = ' ';
      const unsigned expected = (value == ' ' ? 1u << at : 0u) | 1u << ((at + 5) % 16);
      ASSERT_EQ(pkt_blank_mask_16(bytes.data()), expected) << value << " " << at;
      ASSERT_EQ(pkt_blank_mask_16_bytewise(bytes.data()), expected) << value << " " << at;
    }
  }
}

// The run of bytes below 0x80: a byte of 0x80 or above at every offset of
// texts of every length around the steps of eight.
TEST(ByteWords, AsciiRunEndsAtTheFirstByteOfNoAscii) {
  for (const int value : {0x80, 0x9B, 0xC3, 0xFF}) {
    for (std::size_t count = 1; count <= 40; ++count) {
      for (std::size_t at = 0; at <= count; ++at) {
        std::vector<char> bytes = filled(count, '\x7f');
        if (at < count) bytes[at] = static_cast<char>(value);
        ASSERT_EQ(pkt_ascii_run(bytes.data(), count), at) << value << " " << at;
        ASSERT_EQ(pkt_ascii_run_bytewise(bytes.data(), count), at) << value << " " << at;
      }
    }
  }
}

// The test of sixteen bytes for printable ASCII, TAB, LF and CR: every
// byte value at every offset.
TEST(ByteWords, TextAsciiOfSixteenTellsEveryByte) {
  for (int value = 0; value < 256; ++value) {
    const bool kept =
        (value >= 0x20 && value < 0x7F) || value == '\t' || value == '\n' || value == '\r';
    for (std::size_t at = 0; at < 16; ++at) {
      std::vector<char> bytes = filled(16);
      bytes[at] = static_cast<char>(value);
      ASSERT_EQ(pkt_text_ascii_16(bytes.data()), kept) << value << " " << at;
      ASSERT_EQ(pkt_text_ascii_16_bytewise(bytes.data()), kept) << value << " " << at;
    }
  }
}

// Texts of ASCII, of two-byte and three-byte UTF-8 characters, of
// continuation bytes alone and of CRs, in random mixtures and lengths: the
// start of every character and the end of lines of every width, with and
// without CRs among them, as the bytewise references find them.
TEST(ByteWords, CharacterStartsAndLineEndsAreTheBytewiseOnes) {
  const std::string kinds[] = {"a", " ", "\r", "\xD0\x96", "\xE4\xB8\xAD", "\x80", "\xFF"};
  std::mt19937 random(16);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t size = random() % 120;
    const std::size_t main = random() % std::size(kinds);
    while (text.size() < size)
      text += kinds[random() % 3 == 0 ? random() % std::size(kinds) : main];
    const std::vector<char> bytes(text.begin(), text.end());
    for (std::size_t n = 0; n <= bytes.size() + 1; ++n) {
      SCOPED_TRACE("round " + std::to_string(round) + ", n " + std::to_string(n));
      ASSERT_EQ(pkt_character_start(bytes.data(), bytes.size(), n),
                pkt_character_start_bytewise(bytes.data(), bytes.size(), n));
      const DisplayLineEnd fast = pkt_line_end(bytes.data(), bytes.size(), n);
      const DisplayLineEnd plain = pkt_line_end_bytewise(bytes.data(), bytes.size(), n);
      ASSERT_EQ(fast.at, plain.at);
      ASSERT_EQ(fast.cr, plain.cr);
    }
  }
}

// The search of the first 16 bytes, for every byte value at every offset,
// with the same value again behind it and every other value around it.
TEST(ByteWords, FindInSixteenFindsEveryByteAtEveryOffset) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<char>(value);
    const auto other = static_cast<char>(value ^ 0x5A);
    for (std::size_t at = 0; at <= 16; ++at) {
      std::vector<char> bytes = filled(16, other);
      if (at < 16) bytes[at] = c;
      if (at + 1 < 16) bytes[15] = c;
      ASSERT_EQ(pkt_find_in_16(bytes.data(), c), at) << value << " " << at;
      ASSERT_EQ(pkt_find_in_16_bytewise(bytes.data(), c), at) << value << " " << at;
    }
  }
}

// The end of an additional line's name, its first space.
TEST(ByteWords, FirstSpaceIsFoundAtEveryOffset) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{5}, std::size_t{15}, std::size_t{16},
                                  std::size_t{17}, std::size_t{40}, std::size_t{256}}) {
    for (std::size_t at = 0; at < count; ++at) {
      std::vector<char> bytes = filled(count, 'N');
      bytes[at] = ' ';
      if (at + 1 < count) bytes[count - 1] = ' ';
      EXPECT_EQ(pkt_first_space(bytes.data(), count), at) << count << " " << at;
    }
  }
}

TEST(ByteWords, FirstSpaceNoneInTheLineGivesItsLengthWhateverStandsBehind) {
  for (std::size_t count = 0; count <= 70; ++count) {
    // Spaces behind the line are not counted.
    std::vector<char> bytes = filled(count + 16, ' ');
    std::fill_n(bytes.begin(), count, 'N');
    EXPECT_EQ(pkt_first_space(bytes.data(), count), count) << count;
  }
}

TEST(ByteWords, FirstSpaceTabsAndOtherBytesAreNoSpace) {
  std::string bytes;
  for (int c = 0; c < 256; ++c)
    if (c != ' ') bytes += static_cast<char>(c);
  bytes += ' ';
  EXPECT_EQ(pkt_first_space(bytes.data(), bytes.size()), 255U);
}

}  // namespace
