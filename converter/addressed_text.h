// A From or To text split at its first "@" into a user name and an address.
#pragma once

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A From or To text split at its first "@": the user name in front of it
// and the address behind it; a text without one is all address. The reader's
// texts hold no NUL, so this is the split that pkt_after_at makes.
struct AddressedText {
  std::string_view name;     // empty where there is none
  std::string_view address;  // the text's NUL follows it
};

namespace addressed_text {

// The offset of the first "@" of `text`, or npos. The names in front of it
// are mostly short: where the text has 16 characters, its first 16 are
// looked at at once, which costs less than the call of a search.
inline std::size_t find_at_sign(std::string_view text) noexcept {
  if (text.size() >= 16) {
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('@')));
    if (found != 0) return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
#else
    // Byte by byte where the machine has no such compare.
    for (std::size_t at = 0; at < 16; ++at)
      if (text[at] == '@') return at;
#endif
    return text.find('@', 16);
  }
  return text.find('@');
}

}  // namespace addressed_text

inline AddressedText split_at_at(const std::string& text) noexcept {
  const std::string_view whole(text);
  const std::size_t at = addressed_text::find_at_sign(whole);
  if (at == std::string_view::npos) return AddressedText{std::string_view(), whole};
  return AddressedText{std::string_view(whole.data(), at),
                       std::string_view(whole.data() + at + 1, whole.size() - at - 1)};
}
