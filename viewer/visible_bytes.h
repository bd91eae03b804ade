// The visible form of a listing, for a terminal: bytes of a packet that a
// terminal would take as commands are shown as text instead.
#pragma once

#include <cstddef>
#include <cstdio>

enum class OutputForm {
  raw,           // every byte as the packet holds it
  visible_utf8,  // visible, the bytes read as UTF-8
  visible_bytes  // visible, in a locale of single-byte characters
};

// The visible form for the locale of the environment (LC_CTYPE): UTF-8
// where its character set is UTF-8, else single bytes.
OutputForm visible_form_of_locale() noexcept;

// Writes the `size` bytes at `bytes` to `out` in `form`. In a visible form,
// a control character other than TAB and LF (0x00 to 0x1F, 0x7F) is shown
// as cat -v shows it (^@ to ^_, ^?); in visible_utf8, each byte of a
// sequence for U+0080 to U+009F and each byte that is no part of a valid
// UTF-8 sequence is shown as \xNN (two upper-case hexadecimal digits),
// other valid sequences as they are; in visible_bytes, the bytes 0x80 to
// 0x9F are shown as \xNN, the others as they are.
void write_in_form(const char* bytes, std::size_t size, OutputForm form, std::FILE* out) noexcept;
