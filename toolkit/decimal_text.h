// Decimal digits of counts and address numbers, written without the
// formatted-output machinery of the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

// The most digits that pkt_write_decimal writes.
inline constexpr std::size_t DECIMAL_DIGITS_MAX = 20;

// Writes `value` in decimal, without leading zeros, at `out` (no NUL);
// yields the number of digits.
inline std::size_t pkt_write_decimal(std::uint64_t value, char* out) noexcept {
  // Two digits a step: addresses and counts are written for every message.
  static constexpr char PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // Addresses and counts mostly have at most five digits: compared, not
  // divided, to count them.
  std::size_t count = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : value < 10000 ? 4 : 5;
  if (value >= 100000)
    for (std::uint64_t rest = value / 100000; rest > 0; rest /= 10) ++count;
  char* digit = out + count;
  for (; value >= 100; value /= 100) {
    const char* pair = PAIRS + 2 * (value % 100);
    *--digit = pair[1];
    *--digit = pair[0];
  }
  if (value >= 10) {
    *--digit = PAIRS[2 * value + 1];
    *--digit = PAIRS[2 * value];
  } else {
    *--digit = static_cast<char>('0' + value);
  }
  return count;
}
