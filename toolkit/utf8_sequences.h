// The valid UTF-8 sequences of RFC 3629 (no overlong forms, no surrogates,
// nothing above U+10FFFF), as the visible form, the decoders and the JSON
// text read them.
#pragma once

#include <cstddef>

// The length of the valid UTF-8 sequence that begins at `at`, of which
// `left` bytes are there: 1 for ASCII, 0 where none begins there, and -1
// where the bytes there are the valid start of one that goes on behind
// them.
inline int pkt_utf8_sequence_length(const unsigned char* at, std::size_t left) noexcept {
  const unsigned char lead = at[0];
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == left) return -1;
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (at[i] < lo || at[i] > hi) return 0;
  }
  return static_cast<int>(length);
}

// The code point of the valid sequence of `length` bytes (1 to 4) at `at`.
inline char32_t pkt_utf8_code_point(const unsigned char* at, int length) noexcept {
  static constexpr unsigned char LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = at[0] & LEAD_BITS[length];
  for (int i = 1; i < length; ++i) code = (code << 6) | (at[i] & 0x3Fu);
  return code;
}
