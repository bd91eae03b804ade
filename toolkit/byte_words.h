// The byte tricks of the packet tools, each beside its plain reference: a
// word loaded and stored in one piece, short copies and comparisons by
// overlapping words, and the scans that look at sixteen bytes at once.
// Each trick gives exactly what its reference gives; it is kept where it
// saves about 20 instructions a message or more, or, as the blank test of
// display lines, mispredicted branches. Built with PACKET_TOOLS_PORTABLE,
// every trick is its reference, so that the plain code runs the whole suite
// too.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
#include <emmintrin.h>
#endif

namespace byte_words {

#if defined(PACKET_TOOLS_PORTABLE)
inline constexpr bool TRICKS = false;
#else
inline constexpr bool TRICKS = true;
#endif

// A word of memory holds its bytes in the order of a little-endian number,
// so that one load or store moves them.
inline constexpr bool WORDS_ARE_LITTLE_ENDIAN =
    TRICKS && std::endian::native == std::endian::little;

}  // namespace byte_words

// --- words -----------------------------------------------------------------

// The 8 bytes at `p` as one number in the machine's own byte order: a key
// to compare and to hash, equal for equal bytes on any machine.
inline std::uint64_t pkt_load_word(const void* p) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The 8 bytes at `p` as a little-endian number: the first in its lowest
// byte, so that the lowest set bit of a mask of them stands for the first
// byte and the highest for the last, whatever the machine's byte order.
// Written out byte by byte, it is what compilers make one load of.
inline std::uint64_t pkt_load_le64(const void* p) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(p);
  const auto byte = [bytes](int i) { return std::uint64_t{bytes[i]} << (8 * i); };
  return byte(0) | byte(1) | byte(2) | byte(3) | byte(4) | byte(5) | byte(6) | byte(7);
}

// Stores `value` at `p`, least significant byte first.
inline void pkt_store_le16_plain(void* p, std::uint16_t value) noexcept {
  auto* bytes = static_cast<unsigned char*>(p);
  bytes[0] = static_cast<unsigned char>(value & 0xFFu);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}
inline void pkt_store_le32_plain(void* p, std::uint32_t value) noexcept {
  auto* bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void pkt_store_le64_plain(void* p, std::uint64_t value) noexcept {
  auto* bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// As the plain stores, in one store each: byte by byte, the compiler does
// not merge the stores of a record's numbers.
inline void pkt_store_le16(void* p, std::uint16_t value) noexcept {
  if constexpr (byte_words::WORDS_ARE_LITTLE_ENDIAN)
    std::memcpy(p, &value, sizeof value);
  else
    pkt_store_le16_plain(p, value);
}
inline void pkt_store_le32(void* p, std::uint32_t value) noexcept {
  if constexpr (byte_words::WORDS_ARE_LITTLE_ENDIAN)
    std::memcpy(p, &value, sizeof value);
  else
    pkt_store_le32_plain(p, value);
}
inline void pkt_store_le64(void* p, std::uint64_t value) noexcept {
  if constexpr (byte_words::WORDS_ARE_LITTLE_ENDIAN)
    std::memcpy(p, &value, sizeof value);
  else
    pkt_store_le64_plain(p, value);
}

// --- short copies and comparisons --------------------------------------------

// Copies `count` bytes from `from` to `to` (not overlapping).
inline void pkt_copy_bytes_plain(void* to, const void* from, std::size_t count) noexcept {
  if (count > 0) std::memcpy(to, from, count);
}

// As pkt_copy_bytes_plain, without a library call for the few dozen bytes
// that header texts and the pieces of a message mostly have, where the call
// costs more than the work; longer copies go to the library. Only the bytes
// of [from, from + count) are read and only those of [to, to + count)
// written: the short cases load a piece at each end, overlapping in the
// middle.
inline void pkt_copy_bytes(void* to, const void* from, std::size_t count) noexcept {
  if constexpr (!byte_words::TRICKS) {
    pkt_copy_bytes_plain(to, from, count);
    return;
  }
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  if (count >= 16) {
    if (count > 32) {
      std::memcpy(out, in, count);
      return;
    }
    std::uint64_t a[2];
    std::uint64_t b[2];
    std::memcpy(a, in, 16);
    std::memcpy(b, in + count - 16, 16);
    std::memcpy(out, a, 16);
    std::memcpy(out + count - 16, b, 16);
  } else if (count >= 8) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, in, 8);
    std::memcpy(&b, in + count - 8, 8);
    std::memcpy(out, &a, 8);
    std::memcpy(out + count - 8, &b, 8);
  } else if (count >= 4) {
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, in, 4);
    std::memcpy(&b, in + count - 4, 4);
    std::memcpy(out, &a, 4);
    std::memcpy(out + count - 4, &b, 4);
  } else if (count > 0) {
    // One to three bytes: the first, the last and the middle one.
    const unsigned char first = in[0];
    const unsigned char middle = in[count / 2];
    const unsigned char last = in[count - 1];
    out[0] = first;
    out[count / 2] = middle;
    out[count - 1] = last;
  }
}

// True when the `count` bytes at `a` and at `b` are the same.
inline bool pkt_same_bytes_plain(const void* a, const void* b, std::size_t count) noexcept {
  return count == 0 || std::memcmp(a, b, count) == 0;
}

// As pkt_same_bytes_plain, without a library call up to 16 bytes. Only the
// bytes of [a, a + count) and [b, b + count) are read: as pkt_copy_bytes,
// the short cases load a piece at each end, overlapping in the middle.
inline bool pkt_same_bytes(const void* a, const void* b, std::size_t count) noexcept {
  if constexpr (!byte_words::TRICKS) return pkt_same_bytes_plain(a, b, count);
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  if (count > 16) return std::memcmp(x, y, count) == 0;
  if (count >= 8) {
    std::uint64_t x1;
    std::uint64_t x2;
    std::uint64_t y1;
    std::uint64_t y2;
    std::memcpy(&x1, x, 8);
    std::memcpy(&x2, x + count - 8, 8);
    std::memcpy(&y1, y, 8);
    std::memcpy(&y2, y + count - 8, 8);
    return ((x1 ^ y1) | (x2 ^ y2)) == 0;
  }
  if (count >= 4) {
    std::uint32_t x1;
    std::uint32_t x2;
    std::uint32_t y1;
    std::uint32_t y2;
    std::memcpy(&x1, x, 4);
    std::memcpy(&x2, x + count - 4, 4);
    std::memcpy(&y1, y, 4);
    std::memcpy(&y2, y + count - 4, 4);
    return ((x1 ^ y1) | (x2 ^ y2)) == 0;
  }
  if (count == 0) return true;
  // One to three bytes: the first, the last and the middle one.
  return x[0] == y[0] && x[count / 2] == y[count / 2] && x[count - 1] == y[count - 1];
}

// --- tests of eight bytes at once ---------------------------------------------

// The high bit of each byte of `word` that is a blank.
inline constexpr std::uint64_t BYTE_HIGH_BITS = 0x8080808080808080u;
inline std::uint64_t pkt_blank_bytes_plain(std::uint64_t word) noexcept {
  std::uint64_t blanks = 0;
  for (int i = 0; i < 8; ++i)
    if ((word >> (8 * i) & 0xFFu) == ' ') blanks |= std::uint64_t{0x80} << (8 * i);
  return blanks;
}

// As pkt_blank_bytes_plain, with no branch for each byte: each blank becomes
// a zero byte, then each zero byte's high bit is set (no carry runs from one
// byte into the next).
inline std::uint64_t pkt_blank_bytes(std::uint64_t word) noexcept {
  if constexpr (!byte_words::TRICKS) return pkt_blank_bytes_plain(word);
  constexpr std::uint64_t LOW_BITS = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t cleared = word ^ 0x2020202020202020u;
  return ~(((cleared & LOW_BITS) + LOW_BITS) | cleared | LOW_BITS);
}

// The blanks among the 16 bytes at `bytes` as the bits of a mask, the first
// byte's the lowest; one byte at a time.
inline unsigned pkt_blank_mask_16_bytewise(const char* bytes) noexcept {
  unsigned blanks = 0;
  for (unsigned i = 0; i < 16; ++i)
    if (bytes[i] == ' ') blanks |= 1u << i;
  return blanks;
}

// As pkt_blank_mask_16_bytewise, all 16 compared at once where the processor
// allows.
inline unsigned pkt_blank_mask_16(const char* bytes) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(' '))));
#else
  return pkt_blank_mask_16_bytewise(bytes);
#endif
}

// --- scans -------------------------------------------------------------------

// Where a header line stops: the offset of the first CR or NUL among the
// `count` bytes at `bytes`, or `count` where there is none; one byte at a
// time.
inline std::size_t pkt_line_stop_bytewise(const char* bytes, std::size_t count) noexcept {
  for (std::size_t at = 0; at < count; ++at)
    if (bytes[at] == '\r' || bytes[at] == '\0') return at;
  return count;
}

// As pkt_line_stop_bytewise, sixteen bytes a step where the processor
// allows: every line of every header is cut by it. All `count` bytes must be
// readable; none behind them is read.
inline std::size_t pkt_line_stop(const char* bytes, std::size_t count) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  std::size_t at = 0;
  for (; at + 16 <= count; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, nul)));
    if (found != 0)
      return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
  }
  return at + pkt_line_stop_bytewise(bytes + at, count - at);
#else
  return pkt_line_stop_bytewise(bytes, count);
#endif
}

// Where a run of bytes that the visible form keeps as they stand stops: the
// offset of the first byte among the `count` at `bytes` that is a control
// character (below 0x20, or DEL) or of 0x80 and above, or `count` where
// there is none; one byte at a time.
inline std::size_t pkt_visible_stop_bytewise(const char* bytes, std::size_t count) noexcept {
  for (std::size_t at = 0; at < count; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x20 || byte >= 0x7F) return at;
  }
  return count;
}

// The high bit of each byte of `word` that pkt_visible_stop_bytewise stops
// at, with no branch for each: a byte with its high bit set, and among the
// others one below the space (0x20 added to its low bits leaves their high
// bit clear) or DEL (0x01 added sets it). No carry runs from one byte into
// the next.
inline std::uint64_t pkt_visible_stop_bytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t LOW_BITS = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t low = word & LOW_BITS;
  return (word | ~(low + 0x6060606060606060u) | (low + 0x0101010101010101u)) & BYTE_HIGH_BITS;
}

#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
// The offset of the first of the `count` bytes at `bytes` that a scan
// marks, or `count`: sixteen bytes a step through `block_stops` (the mask of
// _mm_movemask_epi8, a bit a byte), the last step over the last sixteen
// bytes (again over some that passed); fewer than sixteen eight at a time
// in the same way through `word_stops` (the high bit of each byte marked);
// fewer than eight through `bytewise`. All `count` bytes must be readable;
// none behind them is read.
template <typename BlockStops, typename WordStops, typename Bytewise>
[[gnu::always_inline]] inline std::size_t pkt_first_marked(const char* bytes, std::size_t count,
                                                           BlockStops block_stops,
                                                           WordStops word_stops,
                                                           Bytewise bytewise) noexcept {
  if (count >= 16) {
    const auto stops_at = [&](std::size_t at) {
      return block_stops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
    };
    std::size_t at = 0;
    for (; at + 16 <= count; at += 16)
      if (const unsigned found = stops_at(at); found != 0)
        return at + static_cast<std::size_t>(std::countr_zero(found));
    if (at == count) return count;
    const unsigned found = stops_at(count - 16);
    return found != 0 ? count - 16 + static_cast<std::size_t>(std::countr_zero(found)) : count;
  }
  if (count >= 8) {
    if (const std::uint64_t found = word_stops(pkt_load_le64(bytes)); found != 0)
      return static_cast<std::size_t>(std::countr_zero(found) / 8);
    const std::uint64_t found = word_stops(pkt_load_le64(bytes + count - 8));
    return found != 0 ? count - 8 + static_cast<std::size_t>(std::countr_zero(found) / 8) : count;
  }
  return bytewise(bytes, count);
}
#endif

// As pkt_visible_stop_bytewise, through pkt_first_marked where the
// processor allows: every text bound for a terminal is shown through it,
// the fields of a header mostly shorter than sixteen bytes.
inline std::size_t pkt_visible_stop(const char* bytes, std::size_t count) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  // Compared as signed bytes, 0x80 and above are below the space too.
  const auto block_stops = [&](__m128i block) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(block, space), _mm_cmpeq_epi8(block, del))));
  };
  return pkt_first_marked(bytes, count, block_stops, pkt_visible_stop_bytes,
                          pkt_visible_stop_bytewise);
#else
  return pkt_visible_stop_bytewise(bytes, count);
#endif
}

// Where a JSON string's run of bytes that it carries as they stand stops:
// the offset of the first byte among the `count` at `bytes` that is below
// 0x20, the quotation mark, the backslash, or DEL and above, or `count`
// where there is none; one byte at a time.
inline std::size_t pkt_json_stop_bytewise(const char* bytes, std::size_t count) noexcept {
  for (std::size_t at = 0; at < count; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x7F) return at;
  }
  return count;
}

// The high bit of each byte of `word` that pkt_json_stop_bytewise stops
// at, with no branch for each: those that pkt_visible_stop_bytes marks, and
// the quotation marks and backslashes, each a byte that is zero once the
// word is xored with it (zero bytes marked as pkt_blank_bytes marks them).
inline std::uint64_t pkt_json_stop_bytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t LOW_BITS = 0x7F7F7F7F7F7F7F7Fu;
  const auto zeros = [](std::uint64_t bytes) {
    return ~(((bytes & LOW_BITS) + LOW_BITS) | bytes | LOW_BITS);
  };
  return pkt_visible_stop_bytes(word) | zeros(word ^ 0x2222222222222222u) |
         zeros(word ^ 0x5C5C5C5C5C5C5C5Cu);
}

// As pkt_json_stop_bytewise, through pkt_first_marked where the processor
// allows: every text of --json is escaped through it, most of them short.
inline std::size_t pkt_json_stop(const char* bytes, std::size_t count) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i del = _mm_set1_epi8(0x7F);
  // Compared as signed bytes, 0x80 and above are below the space too.
  const auto block_stops = [&](__m128i block) {
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(block, space), _mm_cmpeq_epi8(block, del)),
                     _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
  };
  return pkt_first_marked(bytes, count, block_stops, pkt_json_stop_bytes, pkt_json_stop_bytewise);
#else
  return pkt_json_stop_bytewise(bytes, count);
#endif
}

// True where each of the 16 bytes at `bytes` is printable ASCII, TAB, LF or
// CR: the bytes that decodings of ASCII and its extensions mostly keep as
// they are; one byte at a time.
inline bool pkt_text_ascii_16_bytewise(const char* bytes) noexcept {
  for (std::size_t at = 0; at < 16; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte < 0x20 || byte >= 0x7F) && byte != '\t' && byte != '\n' && byte != '\r') return false;
  }
  return true;
}

// As pkt_text_ascii_16_bytewise, all 16 compared at once where the
// processor allows.
inline bool pkt_text_ascii_16(const char* bytes) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  if (_mm_movemask_epi8(block) != 0) return false;  // a byte of 0x80 or above
  const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(0x1F)),
                                          _mm_cmplt_epi8(block, _mm_set1_epi8(0x7F)));
  const __m128i line_ends = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')),
                                         _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
  const __m128i kept =
      _mm_or_si128(_mm_or_si128(printable, line_ends), _mm_cmpeq_epi8(block, _mm_set1_epi8('\t')));
  return _mm_movemask_epi8(kept) == 0xFFFF;
#else
  return pkt_text_ascii_16_bytewise(bytes);
#endif
}

#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
namespace detail {
// The sum of the sixteen bytes of `bytes`, by psadbw.
inline std::size_t sum_of_bytes(__m128i bytes) noexcept {
  const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
}
}  // namespace detail
#endif

// Where character number `n` (from 0) of the UTF-8 text of `count` bytes at
// `bytes` begins, counted by the bytes that begin a character (every byte
// but the continuation bytes 10xxxxxx): its offset, or `count` where fewer
// than n + 1 characters begin there; one byte at a time.
inline std::size_t pkt_character_start_bytewise(const char* bytes, std::size_t count,
                                                std::size_t n) noexcept {
  for (std::size_t at = 0; at < count; ++at)
    if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80 && n-- == 0) return at;
  return count;
}

// As pkt_character_start_bytewise, the characters of sixteen bytes counted
// in a step where the processor allows (summed by psadbw, as the machine
// may have no popcnt), and those of the last step found by the bits of a
// mask: lines of decoded texts are cut by it.
inline std::size_t pkt_character_start(const char* bytes, std::size_t count,
                                       std::size_t n) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  // Compared as signed bytes, the continuation bytes alone are -65 or less.
  const __m128i last_continuation = _mm_set1_epi8(-65);
  const __m128i one = _mm_set1_epi8(1);
  for (std::size_t at = 0; at + 16 <= count; at += 16) {
    const __m128i leads = _mm_cmpgt_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), last_continuation);
    const std::size_t found = detail::sum_of_bytes(_mm_and_si128(leads, one));
    if (found > n) {
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(leads));
      for (; n > 0; --n) mask &= mask - 1;
      return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
    n -= found;
  }
  const std::size_t at = count - count % 16;
  return at + pkt_character_start_bytewise(bytes + at, count - at, n);
#else
  return pkt_character_start_bytewise(bytes, count, n);
#endif
}

namespace detail {
// Sixteen bytes of ones and sixteen of zeros: loaded from 16 - k on, the
// mask of the first k bytes of a step.
alignas(16) inline constexpr unsigned char BYTES_BEFORE[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}  // namespace detail

// Where a display line of the UTF-8 text of `count` bytes at `bytes` that
// holds at most `n` characters ends by its bytes alone: at the first CR
// among its first `n` characters (`cr`), else where character number `n`
// begins, behind them, or at `count` where fewer than n + 1 characters
// begin there. Characters are counted as pkt_character_start counts them.
struct DisplayLineEnd {
  std::size_t at;
  bool cr;
};

// pkt_line_end one byte at a time.
inline DisplayLineEnd pkt_line_end_bytewise(const char* bytes, std::size_t count,
                                            std::size_t n) noexcept {
  for (std::size_t at = 0; at < count; ++at) {
    if ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) continue;
    if (n == 0) return {at, false};
    if (bytes[at] == '\r') return {at, true};
    --n;
  }
  return {count, false};
}

// As pkt_line_end_bytewise, sixteen bytes a step where the processor
// allows: the characters of a step counted at once where it holds no CR
// (by psadbw, as for pkt_character_start), those of the step with the CR or
// the end found by the bits of a mask. One scan finds what the two would.
inline DisplayLineEnd pkt_line_end(const char* bytes, std::size_t count, std::size_t n) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  const __m128i last_continuation = _mm_set1_epi8(-65);
  const __m128i one = _mm_set1_epi8(1);
  const __m128i cr = _mm_set1_epi8('\r');
  std::size_t at = 0;
  for (; at + 16 <= count; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    // Compared as signed bytes, the continuation bytes alone are -65 or less.
    const __m128i lead_bytes = _mm_cmpgt_epi8(block, last_continuation);
    auto leads = static_cast<unsigned>(_mm_movemask_epi8(lead_bytes));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
    if (leads == 0xFFFF) {  // sixteen characters of a byte each, as ASCII
      const std::size_t first_cr = crs != 0 ? static_cast<std::size_t>(std::countr_zero(crs)) : 16;
      if (first_cr < n && first_cr < 16) return {at + first_cr, true};
      if (n < 16) return {at + n, false};
      n -= 16;
      continue;
    }
    // The characters of the step, or of its bytes before its first CR.
    const auto characters = [one](__m128i counted) {
      return detail::sum_of_bytes(_mm_and_si128(counted, one));
    };
    if (crs == 0) {
      const std::size_t found = characters(lead_bytes);
      if (found <= n) {
        n -= found;
        continue;
      }
    } else {
      const auto first_cr = static_cast<std::size_t>(std::countr_zero(crs));
      const __m128i before_cr =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(detail::BYTES_BEFORE + 16 - first_cr));
      if (characters(_mm_and_si128(lead_bytes, before_cr)) < n) return {at + first_cr, true};
    }
    // Character number n begins in the step, before the CR if any.
    for (; n > 0; --n) leads &= leads - 1;
    return {at + static_cast<std::size_t>(std::countr_zero(leads)), false};
  }
  const DisplayLineEnd tail = pkt_line_end_bytewise(bytes + at, count - at, n);
  return {at + tail.at, tail.cr};
#else
  return pkt_line_end_bytewise(bytes, count, n);
#endif
}

// The count of the bytes at the start of the `count` at `bytes` that are
// below 0x80; one byte at a time.
inline std::size_t pkt_ascii_run_bytewise(const char* bytes, std::size_t count) noexcept {
  std::size_t at = 0;
  while (at < count && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

// As pkt_ascii_run_bytewise, eight bytes a step by their high bits.
inline std::size_t pkt_ascii_run(const char* bytes, std::size_t count) noexcept {
  std::size_t at = 0;
  while (byte_words::TRICKS && at + 8 <= count && (pkt_load_le64(bytes + at) & BYTE_HIGH_BITS) == 0)
    at += 8;
  return at + pkt_ascii_run_bytewise(bytes + at, count - at);
}

// The offset of the first `c` among the 16 bytes at `bytes`, or 16 where
// there is none; one byte at a time.
inline std::size_t pkt_find_in_16_bytewise(const char* bytes, char c) noexcept {
  for (std::size_t at = 0; at < 16; ++at)
    if (bytes[at] == c) return at;
  return 16;
}

// As pkt_find_in_16_bytewise, all 16 compared at once where the processor
// allows, which costs less than the call of a search.
inline std::size_t pkt_find_in_16(const char* bytes, char c) noexcept {
#if defined(__SSE2__) && !defined(PACKET_TOOLS_PORTABLE)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
  // 16 where no bit of the 16 is set.
  return static_cast<std::size_t>(std::countr_zero(static_cast<std::uint16_t>(found)));
#else
  return pkt_find_in_16_bytewise(bytes, c);
#endif
}

// The offset of the first space among the `count` bytes at `bytes`, or
// `count` where there is none: where the name of an additional line stops.
// Names are short, so one byte at a time.
inline std::size_t pkt_first_space(const char* bytes, std::size_t count) noexcept {
  for (std::size_t at = 0; at < count; ++at)
    if (bytes[at] == ' ') return at;
  return count;
}
