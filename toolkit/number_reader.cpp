// The number reader shared by the address, date and message ID texts.
#include "number_reader.h"

namespace {

// True when `p` is inside the text: before `end` (if any) and not its NUL.
bool inside(const char* p, const char* end) noexcept {
  return (end == nullptr || p < end) && *p != '\0';
}

}  // namespace

std::uint32_t pkt_read_number(const char* text, const char* end, const char** stop) noexcept {
  if (text == nullptr) {
    if (stop != nullptr) *stop = text;
    return 0;
  }
  const char* p = text;
  while (inside(p, end) && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (inside(p, end) && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Unsigned arithmetic wraps by definition: a run of many digits is taken
  // modulo 2^32 instead of overflowing.
  std::uint32_t value = 0;
  while (inside(p, end) && *p >= '0' && *p <= '9') {
    value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    ++p;
  }
  if (stop != nullptr) *stop = p;
  return negative ? 0u - value : value;
}
