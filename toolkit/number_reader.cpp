// The number reader shared by the address, date and message ID texts.
#include "number_reader.h"

namespace {

// The text's NUL is no blank, sign or digit, so each loop below stops at it
// by its own test; a bound only has to say whether `end` is still ahead.
struct ToTheNul {
  bool operator()(const char*) const noexcept { return true; }
};

struct Before {
  const char* end;
  bool operator()(const char* p) const noexcept { return p < end; }
};

// The digit value of `c`, above 9 for any other character.
std::uint32_t digit_of(char c) noexcept {
  return static_cast<unsigned char>(c) - std::uint32_t{'0'};
}

// Unsigned arithmetic wraps by definition: a run of many digits is taken
// modulo 2^32 instead of overflowing.
template <typename Room>
std::uint32_t read_digits(const char* p, Room room, const char** stop) noexcept {
  std::uint32_t value = 0;
  while (room(p)) {
    const std::uint32_t digit = digit_of(*p);
    if (digit > 9) break;
    value = value * 10u + digit;
    ++p;
  }
  if (stop != nullptr) *stop = p;
  return value;
}

template <typename Room>
std::uint32_t read_number(const char* p, Room room, const char** stop) noexcept {
  // Mostly the digits come at once, with no blank or sign to skip.
  if (room(p) && digit_of(*p) <= 9) return read_digits(p, room, stop);
  while (room(p) && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (room(p) && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const std::uint32_t value = read_digits(p, room, stop);
  return negative ? 0u - value : value;
}

}  // namespace

std::uint32_t pkt_read_number(const char* text, const char* end, const char** stop) noexcept {
  if (text == nullptr) {
    if (stop != nullptr) *stop = text;
    return 0;
  }
  return end == nullptr ? read_number(text, ToTheNul{}, stop)
                        : read_number(text, Before{end}, stop);
}
