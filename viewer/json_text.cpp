// Texts escaped for JSON strings. A serializer that looks at each byte in
// turn, as the JSON library's own does, costs many times the plain
// listing's time (bench/README.md). Here runs of ASCII that need no
// escape, nearly all of a text, are found sixteen bytes at a time
// (pkt_json_stop) and copied whole; every other byte is looked at on its
// own.
#include "json_text.h"

#include <bit>
#include <cstdint>

#include "ascii_rules.h"
#include "byte_words.h"
#include "json_line.h"
#include "utf8_sequences.h"
#include "visible_form.h"

namespace {

template <typename Out>
void append_u_escape(Out& out, char32_t unit) {
  const char shown[] = {'\\',
                        'u',
                        pkt_hex_digit_lower(unit >> 12),
                        pkt_hex_digit_lower(unit >> 8),
                        pkt_hex_digit_lower(unit >> 4),
                        pkt_hex_digit_lower(unit)};
  out.append(shown, sizeof shown);
}

template <typename Out>
void append_escape(Out& out, unsigned char byte) {
  switch (byte) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\f':
      out.append("\\f");
      return;
    case '\r':
      out.append("\\r");
      return;
    default:
      append_u_escape(out, byte);
  }
}

// Appends the character or the bytes at `at`, of 0x80 or above, of which
// `left` are there, as append_json_text does; yields the count of bytes
// taken and adds those shown as \xNN to `undecodable`.
template <typename Out>
std::size_t append_high(Out& out, const unsigned char* at, std::size_t left, JsonEscapes escapes,
                        std::size_t& undecodable) {
  const int length = pkt_utf8_sequence_length(at, left);
  if (length <= 0) {
    // The byte's "\xNN", its backslash escaped.
    char shown[1 + HEX_BYTE_FORM_SIZE] = {'\\'};
    pkt_put_hex_byte(shown + 1, at[0]);
    out.append(shown, sizeof shown);
    ++undecodable;
    return 1;
  }
  const char32_t code = pkt_utf8_code_point(at, length);
  if (escapes == JsonEscapes::utf8 && code > 0x9F && !pkt_is_hidden_character(code)) {
    out.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
  } else if (code > 0xFFFF) {
    append_u_escape(out, 0xD800 + ((code - 0x10000) >> 10));
    append_u_escape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    append_u_escape(out, code);
  }
  return static_cast<std::size_t>(length);
}

}  // namespace

namespace {

// As append_json_text; where `stop_at_high` is set, it stops at the first
// byte of 0x80 or above and yields its offset, else it yields `size`. The
// count of bytes shown as \xNN is added to `undecodable`.
template <bool stop_at_high, typename Out>
std::size_t append_escaped(Out& out, const char* text, std::size_t size, JsonEscapes escapes,
                           std::size_t& undecodable) {
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  std::size_t run = 0;  // the bytes before `i` that are written as they are
  std::size_t i = 0;
  while ((i += pkt_json_stop(text + i, size - i)) < size) {
    out.append(text + run, i - run);
    if (at[i] >= 0x80) {
      if (stop_at_high) return i;
      i += append_high(out, at + i, size - i, escapes, undecodable);
    } else {
      append_escape(out, at[i]);
      ++i;
    }
    run = i;
  }
  out.append(text + run, i - run);
  return i;
}

}  // namespace

template <typename Out>
std::size_t append_json_text(Out& out, const char* text, std::size_t size, JsonEscapes escapes) {
  std::size_t undecodable = 0;
  append_escaped<false>(out, text, size, escapes, undecodable);
  return undecodable;
}

template <typename Out>
std::size_t append_json_ascii(Out& out, const char* text, std::size_t size) {
  std::size_t undecodable = 0;
  return append_escaped<true>(out, text, size, JsonEscapes::utf8, undecodable);
}

template <typename Out>
void append_base64(Out& out, const char* bytes, std::size_t size) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  const auto byte = [at](std::size_t k) { return std::uint32_t{at[k]}; };
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    const char shown[] = {ALPHABET[group >> 18], ALPHABET[(group >> 12) & 0x3F],
                          ALPHABET[(group >> 6) & 0x3F], ALPHABET[group & 0x3F]};
    out.append(shown, sizeof shown);
  }
  if (i == size) return;
  const std::uint32_t group = (byte(i) << 16) | (i + 1 < size ? byte(i + 1) << 8 : 0);
  const char shown[] = {ALPHABET[group >> 18], ALPHABET[(group >> 12) & 0x3F],
                        i + 1 < size ? ALPHABET[(group >> 6) & 0x3F] : '=', '='};
  out.append(shown, sizeof shown);
}

template std::size_t append_json_text(std::string&, const char*, std::size_t, JsonEscapes);
template std::size_t append_json_text(JsonLine&, const char*, std::size_t, JsonEscapes);
template std::size_t append_json_ascii(std::string&, const char*, std::size_t);
template std::size_t append_json_ascii(JsonLine&, const char*, std::size_t);
template void append_base64(std::string&, const char*, std::size_t);
template void append_base64(JsonLine&, const char*, std::size_t);
