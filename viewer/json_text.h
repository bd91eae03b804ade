// A message's text in a JSON string, escaped by hand as it streams by.
#pragma once

#include <cstddef>
#include <string>

// Appends the `size` bytes of UTF-8 at `text` to `out` as the inside of a
// JSON string (RFC 8259): the quotation mark and the backslash behind a
// backslash, the control characters U+0000 to U+001F as \b, \t, \n, \f, \r
// or \u00XX, every other byte as it stands.
void append_json_text(std::string& out, const char* text, std::size_t size);

// As append_json_text up to the first byte of 0x80 or above, whose offset
// it yields; `size` where there is none.
std::size_t append_json_ascii(std::string& out, const char* text, std::size_t size);

// The count of bytes at the start of `bytes` (of `size`) below 0x80.
std::size_t ascii_run(const char* bytes, std::size_t size) noexcept;
