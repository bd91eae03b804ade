// Texts in JSON strings, escaped by hand as they stream by: DEL, the C1
// controls, the hidden characters and, for a terminal of another locale,
// all but ASCII as \uXXXX; bytes of no UTF-8 sequence as \xNN. And base64.
#pragma once

#include <cstddef>
#include <string>

// What of UTF-8 a JSON string carries as it stands.
enum class JsonEscapes {
  utf8,  // every character that need not be escaped
  ascii  // ASCII alone, for a terminal whose locale is not UTF-8
};

// Appends the `size` bytes at `text` to `out` as the inside of a JSON
// string (RFC 8259) that is valid UTF-8 (RFC 3629) and that a terminal
// shows as text: the quotation mark and the backslash behind a backslash;
// the control characters U+0000 to U+001F as \b, \t, \n, \f, \r or \u00XX;
// DEL, the C1 controls (U+007F to U+009F) and the hidden characters of
// pkt_is_hidden_character (U+2028, U+2029, the bidirectional and
// zero-width ones) as \uXXXX; with JsonEscapes::ascii every other
// character outside ASCII as \uXXXX too (a surrogate pair above U+FFFF);
// every other character as it stands. A byte that is no part of a valid
// UTF-8 sequence is shown as \xNN (two upper-case hexadecimal digits, the
// backslash escaped as JSON asks). Yields the count of such bytes.
// `Out` is std::string or JsonLine.
template <typename Out>
std::size_t append_json_text(Out& out, const char* text, std::size_t size,
                             JsonEscapes escapes = JsonEscapes::utf8);

// As append_json_text up to the first byte of 0x80 or above, whose offset
// it yields; `size` where there is none.
template <typename Out>
std::size_t append_json_ascii(Out& out, const char* text, std::size_t size);

// Appends the base64 form (RFC 4648, with padding) of the `size` bytes at
// `bytes` to `out`.
template <typename Out>
void append_base64(Out& out, const char* bytes, std::size_t size);
