// Little-endian numbers and fixed-width texts placed into type 2 records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_words.h"

// Stores `value` at bytes[offset], least significant byte first.
inline void put_u16(unsigned char* bytes, std::size_t offset, std::uint16_t value) noexcept {
  pkt_store_le16(bytes + offset, value);
}

// Copies at most `width` characters of `text` to bytes[offset]; the rest of
// the field keeps its zero bytes, and a text of the full width has no NUL.
inline void put_field(unsigned char* bytes, std::size_t offset, std::size_t width,
                      const char* text) noexcept {
  std::memcpy(bytes + offset, text, strnlen(text, width));
}
