// Small rules of ASCII text that hold whatever the locale, each written
// once: a letter's lower case, names compared in any case, hexadecimal
// digits and the form of a byte that is no character, and the text of a
// chunk without the NUL that ends a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The letters A to Z as a to z; every other byte as it is.
constexpr char pkt_ascii_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `a` and `b` are the same name, the letters A to Z matching a to z.
// Two bytes that differ are the same letter only where they differ in the
// bit of a letter's case alone and that bit set makes a lower-case letter;
// names are mostly told apart at their first byte.
constexpr bool pkt_same_ascii_name(std::string_view a, std::string_view b) noexcept {
  constexpr unsigned CASE_BIT = 0x20;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if ((x ^ y) != CASE_BIT) return false;
    const unsigned lower = x | CASE_BIT;
    if (lower < 'a' || lower > 'z') return false;
  }
  return true;
}

// The hexadecimal digit of the low four bits of `value`, in upper case as
// the listings and reports show bytes and words.
constexpr char pkt_hex_digit(unsigned value) noexcept { return "0123456789ABCDEF"[value & 0xFu]; }

// The same in lower case, as JSON's \u escapes are written.
constexpr char pkt_hex_digit_lower(unsigned value) noexcept {
  return "0123456789abcdef"[value & 0xFu];
}

// Writes at `at` the HEX_BYTE_FORM_SIZE bytes "\xNN" that show `byte`
// where it is no character: the one form in which the listings, the
// reports and the JSON texts name such a byte.
inline constexpr std::size_t HEX_BYTE_FORM_SIZE = 4;
constexpr void pkt_put_hex_byte(char* at, unsigned char byte) noexcept {
  at[0] = '\\';
  at[1] = 'x';
  at[2] = pkt_hex_digit(byte >> 4U);
  at[3] = pkt_hex_digit(byte);
}

// The text of a chunk that the readers hand the hooks: its `length` bytes
// less the NUL of the chunk that ends the message.
inline std::string_view pkt_chunk_text(const char* text, std::int16_t length) noexcept {
  std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (size > 0 && text[size - 1] == '\0') --size;
  return {text, size};
}

// Whether the chunk ends the message: its last byte is the text's NUL.
inline bool pkt_chunk_ends_text(const char* text, std::int16_t length) noexcept {
  return length > 0 && text[length - 1] == '\0';
}
