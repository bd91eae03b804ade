// The visible form, for a terminal.
#include "visible_form.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "utf8_sequences.h"

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

// The hidden characters, as ranges of code points from the first to the
// last, in order.
struct CodeRange {
  char32_t first;
  char32_t last;
};
constexpr CodeRange HIDDEN_CHARACTERS[] = {
    {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

// True where `place` keeps the control character `byte` as it is.
bool keeps_control(unsigned char byte, VisiblePlace place) noexcept {
  switch (byte) {
    case '\t':
      return place != VisiblePlace::column;
    case '\n':
      return place == VisiblePlace::line || place == VisiblePlace::text;
    case '\r':
      return place == VisiblePlace::text;
    default:
      return false;
  }
}

void put_hex(VisiblePiece& piece, unsigned char byte) noexcept {
  char* at = piece.shown + piece.shown_size;
  at[0] = '\\';
  at[1] = 'x';
  at[2] = HEX[byte >> 4];
  at[3] = HEX[byte & 0xF];
  piece.shown_size += 4;
}

// "<U+XXXX>", with as many digits as the code point needs beyond four.
void put_mark(VisiblePiece& piece, char32_t code) noexcept {
  int digits = 4;
  while (digits < 6 && (code >> (4 * digits)) != 0) ++digits;
  char* at = piece.shown;
  *at++ = '<';
  *at++ = 'U';
  *at++ = '+';
  for (int i = digits - 1; i >= 0; --i) *at++ = HEX[(code >> (4 * i)) & 0xF];
  *at++ = '>';
  piece.shown_size = static_cast<std::size_t>(at - piece.shown);
}

}  // namespace

bool pkt_is_hidden_character(char32_t code_point) noexcept {
  for (const CodeRange& range : HIDDEN_CHARACTERS) {
    if (code_point < range.first) return false;
    if (code_point <= range.last) return true;
  }
  return false;
}

OutputForm pkt_locale_visible_form() noexcept {
  // A locale of its own, so that the program's stays as it is. One that
  // could not be loaded is tried once more: memory may have run out for it
  // for a moment, and its form is no choice of the user's.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr))
    locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return OutputForm::visible_bytes;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8 ? OutputForm::visible_utf8 : OutputForm::visible_bytes;
}

OutputForm pkt_output_form_of(int descriptor) noexcept {
  const int saved_errno = errno;
  const bool terminal = isatty(descriptor) == 1;
  errno = saved_errno;
  return terminal ? pkt_locale_visible_form() : OutputForm::raw;
}

VisiblePiece pkt_visible_piece(const char* bytes, std::size_t size, OutputForm form,
                               VisiblePlace place) noexcept {
  VisiblePiece piece;
  if (form == OutputForm::raw) {
    piece.kept = size;
    return piece;
  }
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  while (i < size) {
    const unsigned char byte = at[i];
    if (byte >= 0x20 && byte < 0x7F) {
      ++i;
      continue;
    }
    piece.kept = i;
    if (byte < 0x80) {
      if (keeps_control(byte, place)) {
        ++i;
        continue;
      }
      piece.unit = 1;
      piece.shown[0] = '^';
      piece.shown[1] = byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
      piece.shown_size = 2;
      return piece;
    }
    if (form == OutputForm::visible_bytes) {
      if (byte >= 0xA0) {
        ++i;
        continue;
      }
      piece.unit = 1;
      put_hex(piece, byte);
      return piece;
    }
    // A sequence cut by the end of the bytes is no valid one here.
    const int length = pkt_utf8_sequence_length(at + i, size - i);
    if (length <= 0) {
      piece.unit = 1;
      put_hex(piece, byte);
      return piece;
    }
    const char32_t code = pkt_utf8_code_point(at + i, length);
    if (code <= 0x9F) {  // a C1 control, shown byte by byte
      piece.unit = 2;
      put_hex(piece, at[i]);
      put_hex(piece, at[i + 1]);
      return piece;
    }
    if (pkt_is_hidden_character(code)) {
      piece.unit = static_cast<std::size_t>(length);
      put_mark(piece, code);
      return piece;
    }
    i += static_cast<std::size_t>(length);
  }
  piece.kept = size;
  piece.unit = 0;
  return piece;
}

void pkt_append_visible(std::string& out, std::string_view bytes, OutputForm form,
                        VisiblePlace place) {
  pkt_write_visible(bytes.data(), bytes.size(), form, place,
                    [&out](const char* piece, std::size_t size) { out.append(piece, size); });
}

void pkt_print_visible(std::FILE* stream, std::string_view text, OutputForm form) noexcept {
  pkt_write_visible(
      text.data(), text.size(), form, VisiblePlace::field,
      [stream](const char* piece, std::size_t size) { std::fwrite(piece, 1, size, stream); });
}

std::size_t pkt_quote_byte(unsigned char byte, char* out) noexcept {
  static constexpr char HEX[] = "0123456789ABCDEF";
  if (byte == '"' || byte == '\\') {
    out[0] = '\\';
    out[1] = static_cast<char>(byte);
    return 2;
  }
  if (byte >= 0x20 && byte < 0x7F) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  out[0] = '\\';
  out[1] = 'x';
  out[2] = HEX[byte >> 4];
  out[3] = HEX[byte & 0xFU];
  return QUOTED_BYTE_ROOM;
}
