// The cut of header lines: the first CR or NUL, wherever it stands in the
// sixteen-byte steps, and the bytes behind the last whole step; and the end
// of an additional line's name, its first space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "line_stop.h"

namespace {

// Exactly `count` bytes on the heap, so that the address sanitizer reports
// a read behind them.
std::vector<char> filled(std::size_t count, char fill = 'a') {
  return std::vector<char>(count, fill);
}

TEST(LineStop, NoneInTheBytesGivesTheCount) {
  for (std::size_t count = 0; count <= 70; ++count) {
    const std::vector<char> bytes = filled(count);
    EXPECT_EQ(pkt_line_stop(bytes.data(), count), count) << count;
    EXPECT_EQ(pkt_line_stop_bytewise(bytes.data(), count), count) << count;
  }
}

TEST(LineStop, FindsTheFirstCrOrNulAtEveryOffset) {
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

TEST(LineStop, LooksAtNothingButCrAndNul) {
  // LF, bytes above 127 and every other byte pass; the stop behind them is found.
  std::string bytes;
  for (int c = 1; c < 256; ++c)
    if (c != '\r') bytes += static_cast<char>(c);
  bytes += '\r';
  EXPECT_EQ(pkt_line_stop(bytes.data(), bytes.size()), bytes.size() - 1);
}

// A line and the bytes behind it up to a multiple of sixteen, which are
// never counted.
std::vector<char> reach(std::size_t count, char fill, char behind) {
  std::vector<char> bytes((count + 15) / 16 * 16, behind);
  std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count), fill);
  return bytes;
}

TEST(FirstSpace, FindsTheFirstSpaceAtEveryOffset) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{5}, std::size_t{15}, std::size_t{16},
                                  std::size_t{17}, std::size_t{40}, std::size_t{256}}) {
    for (std::size_t at = 0; at < count; ++at) {
      std::vector<char> bytes = reach(count, 'N', ' ');
      bytes[at] = ' ';
      if (at + 1 < count) bytes[count - 1] = ' ';
      EXPECT_EQ(pkt_first_space(bytes.data(), count), at) << count << " " << at;
    }
  }
}

TEST(FirstSpace, NoneInTheLineGivesItsLengthWhateverStandsBehind) {
  for (std::size_t count = 0; count <= 70; ++count) {
    const std::vector<char> bytes = reach(count, 'N', ' ');
    EXPECT_EQ(pkt_first_space(bytes.data(), count), count) << count;
  }
}

TEST(FirstSpace, TabsAndOtherBytesAreNoSpace) {
  std::string bytes;
  for (int c = 0; c < 256; ++c)
    if (c != ' ') bytes += static_cast<char>(c);
  bytes += ' ';
  bytes.resize((bytes.size() + 15) / 16 * 16, 'x');
  EXPECT_EQ(pkt_first_space(bytes.data(), 256), 255U);
}

}  // namespace
