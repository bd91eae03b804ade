// Clean-up of texts: control characters, trailing CRs, message ID splitting.
#include "text_helpers.h"

#include <cstring>

#include "number_reader.h"

namespace {

char id_buffer[ID_TEXT_SIZE];

// The control characters 1 to 30 but tab and CR, and the byte 0x8D (a soft
// CR). Compared as unsigned so that bytes from 0x80 on are not negative.
bool is_removed(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return (byte <= 30 && byte != '\t' && byte != '\r') || byte == 0x8D;
}

// Copies at most ID_TEXT_SIZE - 1 characters of `text` (ending at `end` or
// at its NUL) into the ID buffer, NUL-terminated.
void copy_id_text(const char* text, const char* end) noexcept {
  std::memset(id_buffer, 0, sizeof id_buffer);
  for (int i = 0; i < ID_TEXT_SIZE - 1 && text + i != end && text[i] != '\0'; ++i) {
    id_buffer[i] = text[i];
  }
}

}  // namespace

std::int16_t pkt_clean_text(char* text, std::int16_t length) noexcept {
  if (text == nullptr) return 0;
  // Kept characters are moved to `write` as the walk goes; the text in
  // between is the removed characters, so this is the same as closing each
  // gap at once.
  char* write = text;
  const char* read = text;
  for (; *read != '\0'; ++read) {
    if (*read == '\t') {
      *write++ = ' ';
    } else if (is_removed(*read)) {
      length = static_cast<std::int16_t>(length - 1);
      if (length == 0) {
        std::memmove(write, read + 1, std::strlen(read + 1) + 1);
        return 0;
      }
    } else {
      *write++ = *read;
    }
  }
  *write = '\0';
  return length;
}

char* pkt_strip_cr(char* text) noexcept {
  if (text == nullptr) return nullptr;
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == '\r') text[--length] = '\0';
  return text;
}

const char* pkt_split_id(const char* id, const char* address, std::int32_t* serial) noexcept {
  if (id == nullptr || *id == '\0') return nullptr;

  const char* number = nullptr;
  if (!pkt_id_names_origin(id)) {
    if (address == nullptr || *address == '\0') return nullptr;
    number = id;
    while (*number == ' ') ++number;
    const char* at = std::strchr(address, '@');
    copy_id_text(at != nullptr ? at + 1 : address, nullptr);
  } else {
    const char* end = nullptr;
    if (*id == '"') {
      // A quote doubled inside a quoted origin does not close it: of a run
      // of quotes, the last one does.
      for (const char* p = id + 1; *p != '\0'; ++p) {
        if (*p == '"' && p[1] != '"') {
          end = p;
          break;
        }
      }
    } else {
      end = std::strchr(id, ' ');
    }
    if (end == nullptr) return nullptr;
    copy_id_text(id, end);
    number = end;
    while (*number == ' ' || *number == '"') ++number;
  }
  const std::uint32_t value = pkt_read_number(number, nullptr, nullptr);
  if (serial != nullptr) *serial = static_cast<std::int32_t>(value);
  return id_buffer;
}
