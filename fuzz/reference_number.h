// The number rule of address, date and ID texts, written out once more for
// the fuzz targets to compare the toolkit against.
#pragma once

#include <cstdint>

namespace fuzz {

// Spaces and tabs skipped, one optional sign, decimal digits up to the first
// other character or `end`; no digits give 0; the value modulo 2^32.
inline std::uint32_t reference_number(const char* text, const char* end = nullptr) {
  const auto inside = [end](const char* p) { return (end == nullptr || p < end) && *p != '\0'; };
  const char* p = text;
  while (inside(p) && (*p == ' ' || *p == '\t')) ++p;
  bool minus = false;
  if (inside(p) && (*p == '+' || *p == '-')) minus = *p++ == '-';
  std::uint64_t value = 0;
  for (; inside(p) && *p >= '0' && *p <= '9'; ++p)
    value = (value * 10 + static_cast<std::uint64_t>(*p - '0')) % (1ull << 32);
  const auto result = static_cast<std::uint32_t>(value);
  return minus ? static_cast<std::uint32_t>(0u - result) : result;
}

}  // namespace fuzz
