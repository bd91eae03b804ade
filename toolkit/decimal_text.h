// Decimal digits of counts and address numbers, written without the
// formatted-output machinery of the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

// The most digits that pkt_write_decimal writes.
inline constexpr std::size_t DECIMAL_DIGITS_MAX = 20;

namespace decimal_text {

// Two digits a step: addresses and counts are written for every message.
inline constexpr char PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of `value`, the last one in front of `end`. Inlined: a call
// costs as much as a short number's digits.
template <typename Unsigned>
[[gnu::always_inline]] inline void put_digits(Unsigned value, char* end) noexcept {
  for (; value >= 100; value /= 100) {
    const char* pair = PAIRS + 2 * (value % 100);
    *--end = pair[1];
    *--end = pair[0];
  }
  if (value >= 10) {
    *--end = PAIRS[2 * value + 1];
    *--end = PAIRS[2 * value];
  } else {
    *--end = static_cast<char>('0' + value);
  }
}

}  // namespace decimal_text

// Writes `value` in decimal, without leading zeros, at `out` (no NUL);
// yields the number of digits.
inline std::size_t pkt_write_decimal(std::uint64_t value, char* out) noexcept {
  // Addresses and counts mostly have at most five digits: compared, not
  // divided, to count them, and taken apart in 32 bits, which cost less.
  if (value < 100000) {
    const auto small = static_cast<std::uint32_t>(value);
    const std::size_t count = small < 10      ? 1
                              : small < 100   ? 2
                              : small < 1000  ? 3
                              : small < 10000 ? 4
                                              : 5;
    decimal_text::put_digits(small, out + count);
    return count;
  }
  std::size_t count = 6;
  for (std::uint64_t rest = value / 1000000; rest > 0; rest /= 10) ++count;
  decimal_text::put_digits(value, out + count);
  return count;
}
