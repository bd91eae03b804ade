// Copies and comparisons of a few bytes without a library call. Header
// texts and the pieces of a message are mostly a few dozen bytes, where a
// call to memcpy or memcmp costs more than the work; longer ones go to the
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies `count` bytes from `from` to `to` (not overlapping). Only the bytes
// of [from, from + count) are read and only those of [to, to + count)
// written: the short cases load a piece at each end, overlapping in the
// middle.
inline void pkt_copy_bytes(void* to, const void* from, std::size_t count) noexcept {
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

// True when the `count` bytes at `a` and at `b` are the same. Only the bytes
// of [a, a + count) and [b, b + count) are read: as pkt_copy_bytes, the
// short cases load a piece at each end, overlapping in the middle.
inline bool pkt_same_bytes(const void* a, const void* b, std::size_t count) noexcept {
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
