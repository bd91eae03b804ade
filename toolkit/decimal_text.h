// Decimal digits of counts and address numbers, written without the
// formatted-output machinery of the standard library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_words.h"

// The most digits that pkt_write_decimal writes.
inline constexpr std::size_t DECIMAL_DIGITS_MAX = 20;

namespace decimal_text {

// Two digits a step: addresses and counts are written for every message.
inline constexpr char PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of `value`, below 100, at `out`.
inline void put_pair(std::uint32_t value, char* out) noexcept {
  std::memcpy(out, PAIRS + std::size_t{2} * value, 2);
}

}  // namespace decimal_text

// Writes `value` in decimal, without leading zeros, at `out` (no NUL);
// yields the number of digits.
inline std::size_t pkt_write_decimal(std::uint64_t value, char* out) noexcept {
  using decimal_text::put_pair;
  // Addresses and counts mostly have at most five digits: each length has
  // its own few steps, in 32 bits, which cost less.
  if (value < 100000) {
    const auto small = static_cast<std::uint32_t>(value);
    if (small < 10) {
      out[0] = static_cast<char>('0' + small);
      return 1;
    }
    if (small < 100) {
      put_pair(small, out);
      return 2;
    }
    if (small < 1000) {
      const std::uint32_t high = small / 100;
      out[0] = static_cast<char>('0' + high);
      put_pair(small - high * 100, out + 1);
      return 3;
    }
    if (small < 10000) {
      const std::uint32_t high = small / 100;
      put_pair(high, out);
      put_pair(small - high * 100, out + 2);
      return 4;
    }
    const std::uint32_t high = small / 10000;
    const std::uint32_t rest = small - high * 10000;
    out[0] = static_cast<char>('0' + high);
    put_pair(rest / 100, out + 1);
    put_pair(rest % 100, out + 3);
    return 5;
  }
  std::size_t count = 6;
  for (std::uint64_t rest = value / 1000000; rest > 0; rest /= 10) ++count;
  char* digit = out + count;
  for (; value >= 100; value /= 100) {
    digit -= 2;
    put_pair(static_cast<std::uint32_t>(value % 100), digit);
  }
  if (value >= 10) {
    put_pair(static_cast<std::uint32_t>(value), digit - 2);
  } else {
    digit[-1] = static_cast<char>('0' + value);
  }
  return count;
}

// The most bytes that pkt_write_address_number writes at its place: those of
// 65535.
inline constexpr std::size_t ADDRESS_NUMBER_ROOM = 5;

namespace decimal_text {

// The numbers below 1000, the ones of most addresses, as four bytes: their
// digits from the lowest byte up and their count in the highest.
inline constexpr std::size_t SHORT_NUMBERS = 1000;
inline constexpr auto SHORT_DIGITS = [] {
  std::array<std::uint32_t, SHORT_NUMBERS> all{};
  for (std::uint32_t value = 0; value < SHORT_NUMBERS; ++value) {
    char digits[4] = {};
    const std::size_t count = value < 10 ? 1 : value < 100 ? 2 : 3;
    for (std::size_t i = count, rest = value; i > 0; --i, rest /= 10)
      digits[i - 1] = static_cast<char>('0' + rest % 10);
    std::uint32_t bytes = static_cast<std::uint32_t>(count) << 24;
    for (std::size_t i = 0; i < 3; ++i)
      bytes |= std::uint32_t{static_cast<unsigned char>(digits[i])} << (8 * i);
    all[value] = bytes;
  }
  return all;
}();

}  // namespace decimal_text

// Writes a number of an address (a zone, net, node or point) in decimal,
// without leading zeros, at `out`, which has room for ADDRESS_NUMBER_ROOM
// bytes; yields the number of digits. The bytes of that room behind the
// digits may be overwritten: a number below 1000 is stored as the four
// bytes of its table entry at once, which costs a load and a store. Its
// plain reference is pkt_write_decimal.
inline std::size_t pkt_write_address_number(std::uint16_t value, char* out) noexcept {
  if (byte_words::TRICKS && value < decimal_text::SHORT_NUMBERS) {
    const std::uint32_t bytes = decimal_text::SHORT_DIGITS[value];
    pkt_store_le32(out, bytes);
    return bytes >> 24;
  }
  return pkt_write_decimal(value, out);
}
