// Names of additional lines compared in any letter case.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// True when `name` is the four letters `letters` (A to Z, in upper case)
// in any letter case, whatever the locale. The four characters are compared
// at once, with the bit that tells the case of a letter set on both sides:
// a character then matches a letter where it is that letter in either case,
// and nowhere else.
inline bool is_four_letter_name(std::string_view name, const char (&letters)[5]) noexcept {
  constexpr std::uint32_t CASE_BITS = 0x20202020u;
  if (name.size() != 4) return false;
  std::uint32_t characters = 0;
  std::uint32_t wanted = 0;
  std::memcpy(&characters, name.data(), sizeof characters);
  std::memcpy(&wanted, letters, sizeof wanted);
  return (characters | CASE_BITS) == (wanted | CASE_BITS);
}
