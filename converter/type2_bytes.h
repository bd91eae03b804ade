// Little-endian numbers and fixed-width texts placed into type 2 records.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Stores `value` at bytes[offset], least significant byte first. Where the
// machine keeps its numbers so, that is one plain store: byte by byte the
// compiler merges the record's numbers with shifts.
inline void put_u16(unsigned char* bytes, std::size_t offset, std::uint16_t value) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes + offset, &value, sizeof value);
  } else {
    bytes[offset] = static_cast<unsigned char>(value & 0xFFu);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
  }
}

// Copies at most `width` characters of `text` to bytes[offset]; the rest of
// the field keeps its zero bytes, and a text of the full width has no NUL.
inline void put_field(unsigned char* bytes, std::size_t offset, std::size_t width,
                      const char* text) noexcept {
  std::memcpy(bytes + offset, text, strnlen(text, width));
}
