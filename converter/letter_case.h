// Names of additional lines compared in any letter case.
#pragma once

#include <cstddef>
#include <string_view>

// True when `name` is the four letters `letters` (A to Z, in upper case)
// in any letter case, whatever the locale. Each character is compared with
// the bit that tells the case of a letter set on both sides: a character
// then matches a letter where it is that letter in either case, and nowhere
// else.
inline bool is_four_letter_name(std::string_view name, const char (&letters)[5]) noexcept {
  constexpr char CASE_BIT = 0x20;
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if ((name[i] | CASE_BIT) != (letters[i] | CASE_BIT)) return false;
  return true;
}
