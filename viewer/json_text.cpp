// A message's text escaped for a JSON string. The JSON library's own
// serializer looks at each byte in turn, about 4 ns a byte: 19 times the
// plain listing's time on a packet of 64 MiB. Here runs of bytes that need
// no escape, nearly all of a text, are found eight bytes at a time and
// copied whole.
#include "json_text.h"

#include <bit>
#include <cstdint>

#include "byte_words.h"

namespace {

constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr std::uint64_t HIGHS = 0x8080808080808080u;

// The high bit of each byte of `word` that is 0.
constexpr std::uint64_t zero_bytes(std::uint64_t word) noexcept {
  return (word - ONES) & ~word & HIGHS;
}

// The high bit of each byte that a JSON string must escape: below 0x20, the
// quotation mark, the backslash. Bytes of 0x80 and above are left alone.
constexpr std::uint64_t escaped_bytes(std::uint64_t word) noexcept {
  const std::uint64_t below_space = (word - ONES * 0x20) & ~word & HIGHS;
  return below_space | zero_bytes(word ^ (ONES * '"')) | zero_bytes(word ^ (ONES * '\\'));
}

bool needs_escape(unsigned char byte) noexcept {
  return byte < 0x20 || byte == '"' || byte == '\\';
}

void append_escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      static constexpr char HEX[] = "0123456789abcdef";
      const char shown[] = {'\\', 'u', '0', '0', HEX[byte >> 4], HEX[byte & 0xF]};
      out.append(shown, sizeof shown);
    }
  }
}

}  // namespace

std::size_t ascii_run(const char* bytes, std::size_t size) noexcept {
  std::size_t i = 0;
  while (i + 8 <= size && (pkt_load_le64(bytes + i) & HIGHS) == 0) i += 8;
  while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

namespace {

// As append_json_text; where `stop_at_high` is set, it stops at the first
// byte of 0x80 or above and yields its offset (else `size`).
template <bool stop_at_high>
std::size_t append_escaped(std::string& out, const char* text, std::size_t size) {
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  std::size_t run = 0;  // the bytes before `i` that need no escape
  std::size_t i = 0;
  while (i < size) {
    if (i + 8 <= size) {
      const std::uint64_t word = pkt_load_le64(at + i);
      const std::uint64_t flags = escaped_bytes(word) | (stop_at_high ? word & HIGHS : 0);
      if (flags == 0) {
        i += 8;
        continue;
      }
      // The lowest flag is right (a borrow only flags bytes above one
      // flagged rightly): the first byte to handle is there.
      i += static_cast<std::size_t>(std::countr_zero(flags)) / 8;
    }
    if (stop_at_high && at[i] >= 0x80) break;
    if (needs_escape(at[i])) {
      out.append(text + run, i - run);
      append_escape(out, at[i]);
      run = i + 1;
    }
    ++i;
  }
  out.append(text + run, i - run);
  return i;
}

}  // namespace

void append_json_text(std::string& out, const char* text, std::size_t size) {
  append_escaped<false>(out, text, size);
}

std::size_t append_json_ascii(std::string& out, const char* text, std::size_t size) {
  return append_escaped<true>(out, text, size);
}
