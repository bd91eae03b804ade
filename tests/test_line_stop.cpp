// The cut of header lines: the first CR or NUL, wherever it stands in the
// sixteen-byte steps, and the bytes behind the last whole step.
#include <gtest/gtest.h>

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

}  // namespace
