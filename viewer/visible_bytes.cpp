// The visible form of a listing.
#include "visible_bytes.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "utf8_sequences.h"

namespace {

void put_hex(unsigned char byte, std::FILE* out) noexcept {
  static constexpr char HEX[] = "0123456789ABCDEF";
  const char shown[] = {'\\', 'x', HEX[byte >> 4], HEX[byte & 0xF]};
  std::fwrite(shown, 1, sizeof shown, out);
}

bool kept_as_is(unsigned char byte) noexcept {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n';
}

}  // namespace

OutputForm visible_form_of_locale() noexcept {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return OutputForm::visible_bytes;
  const char* codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "UTF-8") == 0 ? OutputForm::visible_utf8 : OutputForm::visible_bytes;
}

void write_in_form(const char* bytes, std::size_t size, OutputForm form, std::FILE* out) noexcept {
  if (form == OutputForm::raw) {
    std::fwrite(bytes, 1, size, out);
    return;
  }
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t run = 0;  // the bytes before `i` that are written as they are
  std::size_t i = 0;
  const auto put_run = [&] {
    if (i > run) std::fwrite(at + run, 1, i - run, out);
  };
  while (i < size) {
    const unsigned char byte = at[i];
    if (kept_as_is(byte)) {
      ++i;
      continue;
    }
    if (byte >= 0xA0 && form == OutputForm::visible_bytes) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    if (byte >= 0x80 && form == OutputForm::visible_utf8) {
      // A sequence cut by the end of the bytes is no valid one here.
      length = static_cast<std::size_t>(std::max(utf8_sequence_length(at + i, size - i), 0));
      // A sequence for U+0080 to U+009F begins with 0xC2 and a second byte
      // of 0x80 to 0x9F: it is shown byte by byte.
      if (length > 0 && !(byte == 0xC2 && at[i + 1] <= 0x9F)) {
        i += length;
        continue;
      }
    }
    put_run();
    if (byte < 0x20 || byte == 0x7F) {
      const char shown[] = {'^', byte == 0x7F ? '?' : static_cast<char>(byte + 0x40)};
      std::fwrite(shown, 1, sizeof shown, out);
      ++i;
    } else {
      const std::size_t count = length > 0 ? length : 1;
      for (std::size_t k = 0; k < count; ++k) put_hex(at[i + k], out);
      i += count;
    }
    run = i;
  }
  put_run();
}
