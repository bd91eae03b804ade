// The identifiers of FTS-5003 and their iconv names.
#include "charset_names.h"

#include <cstring>

#include "ascii_rules.h"

namespace {

struct CharsetName {
  const char* identifier;
  const char* iconv_name;
};

// The identifiers of FTS-5003 that iconv knows by another name. The others
// (ASCII, CP437, CP850, CP852, CP866, CP1125, CP1250, CP1251, CP1252,
// KOI8-R, KOI8-U, UTF-8, ...) are iconv's names as they are.
constexpr CharsetName CHARSET_NAMES[] = {
    {"IBMPC", "CP437"},        {"ALT", "CP866"},          {"LATIN-1", "ISO-8859-1"},
    {"LATIN-2", "ISO-8859-2"}, {"LATIN-5", "ISO-8859-9"}, {"LATIN-9", "ISO-8859-15"},
    {"MAC", "MACINTOSH"},      {"CP10000", "MACINTOSH"},  {"CANADIAN", "ISO646-CA"},
    {"FINNISH", "ISO646-FI"},  {"FRENCH", "ISO646-FR"},   {"GERMAN", "ISO646-DE"},
    {"ITALIAN", "ISO646-IT"},  {"NORWEIG", "ISO646-NO"},  {"PORTU", "ISO646-PT"},
    {"SPANISH", "ISO646-ES"},  {"SWEDISH", "ISO646-SE"},  {"UK", "ISO646-GB"},
};

// True for the bytes that names of character sets are made of: letters,
// digits and - _ . : ( ) +. A slash is none of them, as iconv reads what
// follows one as a request of its own (//IGNORE drops what does not
// decode).
bool name_byte(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("-_.:()+", c) != nullptr);
}

// The first word of `value`, behind any blanks.
std::string_view first_word(std::string_view value) noexcept {
  const std::size_t start = value.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  value.remove_prefix(start);
  return value.substr(0, value.find_first_of(" \t"));
}

}  // namespace

std::optional<CharsetIdentifier> message_charset(const ExtensionLine* lines) noexcept {
  for (const ExtensionLine* line = lines; line != nullptr; line = line->next.get()) {
    const bool chrs = pkt_same_ascii_name(line->name, "CHRS");
    if (!chrs && !pkt_same_ascii_name(line->name, "CODEPAGE")) continue;
    const std::string_view word = first_word(line->value ? *line->value : std::string_view());
    if (word.empty()) return std::nullopt;
    return CharsetIdentifier{word, !chrs};
  }
  return std::nullopt;
}

bool iconv_charset_name(const CharsetIdentifier& identifier,
                        char (&name)[CHARSET_NAME_ROOM]) noexcept {
  std::string_view found = identifier.word;
  const std::string_view prefix = identifier.code_page ? "CP" : "";
  for (const char c : found)
    if (!name_byte(c)) return false;
  if (!identifier.code_page) {
    for (const CharsetName& entry : CHARSET_NAMES)
      if (pkt_same_ascii_name(identifier.word, entry.identifier)) found = entry.iconv_name;
  }
  if (prefix.size() + found.size() >= CHARSET_NAME_ROOM) return false;
  std::memcpy(name, prefix.data(), prefix.size());
  std::memcpy(name + prefix.size(), found.data(), found.size());
  name[prefix.size() + found.size()] = '\0';
  return true;
}
