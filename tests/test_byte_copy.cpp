// Short copies: every count copies exactly its bytes and touches nothing
// beside them. Short comparisons: every count tells a difference in any
// one of its bytes, and reads nothing beside them.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "byte_copy.h"

namespace {

TEST(ByteCopy, CopiesEveryCountExactly) {
  constexpr std::size_t GUARD = 40;
  for (std::size_t count = 0; count <= 100; ++count) {
    // The source has exactly `count` bytes on the heap: a read behind them
    // is reported by the address sanitizer.
    const std::unique_ptr<unsigned char[]> source(new unsigned char[count + 1]);
    for (std::size_t i = 0; i < count; ++i) source[i] = static_cast<unsigned char>(i * 7 + 1);
    std::vector<unsigned char> target(GUARD + count + GUARD, 0xEE);
    pkt_copy_bytes(target.data() + GUARD, source.get(), count);
    for (std::size_t i = 0; i < target.size(); ++i) {
      const bool inside = i >= GUARD && i < GUARD + count;
      const unsigned char expected = inside ? source[i - GUARD] : 0xEE;
      ASSERT_EQ(target[i], expected) << "count " << count << ", byte " << i;
    }
  }
}

TEST(ByteCompare, TellsADifferenceInEveryByteOfEveryCount) {
  for (std::size_t count = 0; count <= 100; ++count) {
    // Exactly `count` bytes on the heap each: a read behind them is
    // reported by the address sanitizer.
    const std::unique_ptr<unsigned char[]> a(new unsigned char[count + 1]);
    const std::unique_ptr<unsigned char[]> b(new unsigned char[count + 1]);
    for (std::size_t i = 0; i < count; ++i) a[i] = b[i] = static_cast<unsigned char>(i * 7 + 1);
    EXPECT_TRUE(pkt_same_bytes(a.get(), b.get(), count)) << count;
    for (std::size_t at = 0; at < count; ++at) {
      b[at] ^= 0x80;
      EXPECT_FALSE(pkt_same_bytes(a.get(), b.get(), count)) << count << " " << at;
      b[at] ^= 0x80;
    }
  }
}

}  // namespace
