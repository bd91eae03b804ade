// Reading the fields of a control line's value from its front: a character
// that must stand there, and a decimal number of 16 bits. The type 2 reader
// takes INTL, FMPT and TOPT lines apart with them, and the author's address
// of an Origin line or MSGID.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A decimal number of 0 to 65535 at the start of `text`, which moves behind
// it; none without digits or above that.
inline std::optional<std::uint16_t> pkt_take_word(std::string_view& text) noexcept {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint32_t>(text[digits] - '0');
    if (value > 0xFFFF) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return static_cast<std::uint16_t>(value);
}

// Whether `text` begins with `c`, which it then moves behind.
inline bool pkt_take_char(std::string_view& text, char c) noexcept {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
  return true;
}
