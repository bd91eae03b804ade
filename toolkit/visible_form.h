// The visible form, for a terminal: bytes from outside (a packet's texts,
// what a decoder made of them, file names) that a terminal would take as
// commands, or that would hide or reorder what it shows, are shown as text
// instead. Both programs show everything bound for a terminal through it.
// The place of the bytes decides which of TAB, LF and CR stay, the form
// (raw, or visible as the locale's character set asks) how the rest
// shows; a descriptor's form is raw unless it is a terminal.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "byte_words.h"

enum class OutputForm {
  raw,           // every byte as it stands
  visible_utf8,  // visible, the bytes read as UTF-8
  visible_bytes  // visible, in a locale of single-byte characters
};

// Where the bytes stand, which decides which of TAB, LF and CR they keep.
// Every other control character is shown in every place.
enum class VisiblePlace {
  column,  // a column of a table: none of them, so that it keeps its width
  field,   // a header field, a file name, a diagnostic: TAB alone
  line,    // a display line of a text: TAB and LF
  text     // a text before it is cut into display lines: TAB, LF and the CR that ends a line
};

// The visible form for the locale of the environment (LC_CTYPE, as LC_ALL,
// LC_CTYPE or LANG give it): visible_utf8 where its character set is
// UTF-8, else visible_bytes. The program's own locale is left as it is.
OutputForm pkt_locale_visible_form() noexcept;

// The form for what is written to `descriptor`: the locale's visible form
// where it is a terminal, else raw. errno is left as it was.
OutputForm pkt_output_form_of(int descriptor) noexcept;

// True for the format characters that a terminal shows as nothing or that
// reorder the text around them: the bidirectional controls (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), the zero-width ones
// (U+180E, U+200B to U+200D, U+2060 to U+2064, U+FEFF), the line and
// paragraph separators (U+2028, U+2029), the rest of the block of U+2060
// (U+2065, which Unicode keeps for such characters, and the deprecated
// U+206A to U+206F), the interlinear annotation marks (U+FFF9 to U+FFFB)
// and the tags (U+E0001, U+E0020 to U+E007F).
bool pkt_is_hidden_character(char32_t code_point) noexcept;

// The most bytes that one unit of the visible form takes: "<U+E007F>",
// or a C1 control's two UTF-8 bytes as \xNN each.
inline constexpr std::size_t VISIBLE_UNIT_ROOM = 12;

// The most bytes that the visible form of a byte takes, as a part of the
// unit it belongs to: a byte shown as \xNN.
inline constexpr std::size_t VISIBLE_GROWTH_MAX = 4;

// The start of `size` bytes in a form: the bytes at its start that are
// shown as they are, then the one unit behind them that is shown otherwise.
struct VisiblePiece {
  std::size_t kept = 0;  // bytes shown as they are
  std::size_t unit = 0;  // bytes behind them shown as `shown`; 0 where all are kept
  char shown[VISIBLE_UNIT_ROOM] = {};
  std::size_t shown_size = 0;
};

// The rule of the visible form, byte by byte, in both visible forms:
// - a control character (0x00 to 0x1F, 0x7F) that `place` does not keep is
//   shown as cat -v shows it: ^@ to ^_, ^?;
// - in visible_utf8, a valid sequence (RFC 3629) is kept, but that of a C1
//   control (U+0080 to U+009F), whose bytes are shown as \xNN each (two
//   upper-case hexadecimal digits), and that of a hidden character
//   (pkt_is_hidden_character), shown as <U+XXXX> (four hexadecimal digits
//   or more); every byte that is no part of a valid sequence is shown as
//   \xNN;
// - in visible_bytes, the bytes 0x80 to 0x9F are shown as \xNN, all others
//   kept.
// In the raw form every byte is kept.
VisiblePiece pkt_visible_piece(const char* bytes, std::size_t size, OutputForm form,
                               VisiblePlace place) noexcept;

// The count of the bytes at the start of the `size` at `bytes` that every
// visible form keeps as they stand at `place` and that are ASCII: printable
// ASCII, and the control characters that the place keeps. Found sixteen
// bytes a step, so that a text can be shown in runs.
std::size_t pkt_visible_ascii_run(const char* bytes, std::size_t size, VisiblePlace place) noexcept;

// Writes the `size` bytes at `bytes` in `form` at `out`, which has room for
// VISIBLE_GROWTH_MAX * size + VISIBLE_UNIT_ROOM bytes (a unit's form is
// copied as the whole of its room), unit after unit without a call for
// each; yields the end of what it wrote.
char* pkt_write_visible_into(char* out, const char* bytes, std::size_t size, OutputForm form,
                             VisiblePlace place) noexcept;

// Hands the `size` bytes at `bytes` in `form` to `put` (const char*,
// std::size_t), in pieces.
template <typename Put>
void pkt_write_visible(const char* bytes, std::size_t size, OutputForm form, VisiblePlace place,
                       Put&& put) {
  // Printable ASCII alone, as most fields and lines are, goes out whole.
  if (form == OutputForm::raw || pkt_visible_stop(bytes, size) == size) {
    if (size > 0) put(bytes, size);
    return;
  }
  while (size > 0) {
    const VisiblePiece piece = pkt_visible_piece(bytes, size, form, place);
    if (piece.kept > 0) put(bytes, piece.kept);
    if (piece.unit == 0) return;
    put(piece.shown, piece.shown_size);
    bytes += piece.kept + piece.unit;
    size -= piece.kept + piece.unit;
  }
}

// Appends `bytes` in `form` to `out`. Throws std::bad_alloc when memory is
// exhausted.
void pkt_append_visible(std::string& out, std::string_view bytes, OutputForm form,
                        VisiblePlace place);

// Writes `text` in `form` to `stream`, as a field.
void pkt_print_visible(std::FILE* stream, std::string_view text, OutputForm form) noexcept;

// The most bytes that pkt_quote_byte writes.
inline constexpr std::size_t QUOTED_BYTE_ROOM = 4;

// A byte of a packet's text as a diagnostic or a finding quotes it for a
// person, so that none reaches a terminal as a command: a printable ASCII
// character as it is, a quotation mark and a backslash behind a backslash,
// every other byte as \xNN (two upper-case hexadecimal digits). Writes it
// at `out` (room for QUOTED_BYTE_ROOM bytes) and yields its length.
std::size_t pkt_quote_byte(unsigned char byte, char* out) noexcept;
