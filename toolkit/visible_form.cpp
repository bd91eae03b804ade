// The visible form, for a terminal.
#include "visible_form.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ascii_rules.h"
#include "byte_words.h"
#include "utf8_sequences.h"

namespace {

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

// What a unit of bytes is shown as.
struct Shown {
  char bytes[VISIBLE_UNIT_ROOM];
  std::size_t size;
};

void put_hex(Shown& shown, unsigned char byte) noexcept {
  pkt_put_hex_byte(shown.bytes + shown.size, byte);
  shown.size += HEX_BYTE_FORM_SIZE;
}

// "<U+XXXX>", with as many digits as the code point needs beyond four.
void put_mark(Shown& shown, char32_t code) noexcept {
  int digits = 4;
  while (digits < 6 && (code >> (4 * digits)) != 0) ++digits;
  char* at = shown.bytes;
  *at++ = '<';
  *at++ = 'U';
  *at++ = '+';
  for (int i = digits - 1; i >= 0; --i) *at++ = pkt_hex_digit(code >> (4 * i));
  *at++ = '>';
  shown.size = static_cast<std::size_t>(at - shown.bytes);
}

// The rule of the visible form: the offset of the first unit at or behind
// `i` among the `size` bytes at `at` that `form` (not raw) shows otherwise
// at `place`, or `size` where there is none; its length in *unit (OUT) and
// how it is shown in `shown` (OUT).
[[gnu::always_inline]] inline std::size_t find_unit(const unsigned char* at, std::size_t size,
                                                    std::size_t i, OutputForm form,
                                                    VisiblePlace place, std::size_t* unit,
                                                    Shown& shown) noexcept {
  shown.size = 0;
  while (i < size) {
    const unsigned char byte = at[i];
    // Printable ASCII, nearly all of most texts, is kept as it stands: its
    // runs are stepped over sixteen bytes at a time, and every other byte
    // is looked at below.
    if (byte >= 0x20 && byte < 0x7F) {
      i += pkt_visible_stop(reinterpret_cast<const char*>(at) + i, size - i);
      continue;
    }
    if (byte < 0x80) {
      if (keeps_control(byte, place)) {
        ++i;
        continue;
      }
      *unit = 1;
      shown.bytes[0] = '^';
      shown.bytes[1] = byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
      shown.size = 2;
      return i;
    }
    if (form == OutputForm::visible_bytes) {
      if (byte >= 0xA0) {
        ++i;
        continue;
      }
      *unit = 1;
      put_hex(shown, byte);
      return i;
    }
    // A sequence cut by the end of the bytes is no valid one here.
    const int length = pkt_utf8_sequence_length(at + i, size - i);
    if (length <= 0) {
      *unit = 1;
      put_hex(shown, byte);
      return i;
    }
    const char32_t code = pkt_utf8_code_point(at + i, length);
    if (code <= 0x9F) {  // a C1 control, shown byte by byte
      *unit = 2;
      put_hex(shown, at[i]);
      put_hex(shown, at[i + 1]);
      return i;
    }
    if (pkt_is_hidden_character(code)) {
      *unit = static_cast<std::size_t>(length);
      put_mark(shown, code);
      return i;
    }
    i += static_cast<std::size_t>(length);
  }
  *unit = 0;
  return size;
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
  Shown shown;
  piece.kept = find_unit(reinterpret_cast<const unsigned char*>(bytes), size, 0, form, place,
                         &piece.unit, shown);
  std::memcpy(piece.shown, shown.bytes, shown.size);
  piece.shown_size = shown.size;
  return piece;
}

char* pkt_write_visible_into(char* out, const char* bytes, std::size_t size, OutputForm form,
                             VisiblePlace place) noexcept {
  if (form == OutputForm::raw) {
    std::memcpy(out, bytes, size);
    return out + size;
  }
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  while (i < size) {
    std::size_t unit = 0;
    Shown shown;
    const std::size_t next = find_unit(at, size, i, form, place, &unit, shown);
    pkt_copy_bytes(out, bytes + i, next - i);
    out += next - i;
    std::memcpy(out, shown.bytes, sizeof shown.bytes);
    out += shown.size;
    i = next + unit;
  }
  return out;
}

std::size_t pkt_visible_ascii_run(const char* bytes, std::size_t size,
                                  VisiblePlace place) noexcept {
  std::size_t i = 0;
  while ((i += pkt_visible_stop(bytes + i, size - i)) < size &&
         keeps_control(static_cast<unsigned char>(bytes[i]), place))
    ++i;
  return i;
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
  if (byte == '"' || byte == '\\') {
    out[0] = '\\';
    out[1] = static_cast<char>(byte);
    return 2;
  }
  if (byte >= 0x20 && byte < 0x7F) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  static_assert(QUOTED_BYTE_ROOM == HEX_BYTE_FORM_SIZE);
  pkt_put_hex_byte(out, byte);
  return QUOTED_BYTE_ROOM;
}
