// Where a header line stops: at its first CR or NUL; and where the name of
// an additional line stops: at its first blank. Every line of every header
// is cut by the first, so it looks at sixteen bytes a step where the
// processor allows, instead of one byte at a time or a library scan.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The offset of the first CR or NUL among the `count` bytes at `bytes`, or
// `count` where there is none; one byte at a time.
inline std::size_t pkt_line_stop_bytewise(const char* bytes, std::size_t count) noexcept {
  for (std::size_t at = 0; at < count; ++at)
    if (bytes[at] == '\r' || bytes[at] == '\0') return at;
  return count;
}

// As pkt_line_stop_bytewise; all `count` bytes must be readable.
inline std::size_t pkt_line_stop(const char* bytes, std::size_t count) noexcept {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  std::size_t at = 0;
  for (; at + 16 <= count; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, nul)));
    if (found != 0)
      return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
  }
  return at + pkt_line_stop_bytewise(bytes + at, count - at);
#else
  return pkt_line_stop_bytewise(bytes, count);
#endif
}

// The offset of the first space among the `count` bytes at `bytes`, or
// `count` where there is none. Names are short, so one byte at a time.
inline std::size_t pkt_first_space(const char* bytes, std::size_t count) noexcept {
  for (std::size_t at = 0; at < count; ++at)
    if (bytes[at] == ' ') return at;
  return count;
}
