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
  char reversed[DECIMAL_DIGITS_MAX];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}
