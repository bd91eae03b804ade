// The character set of a message: the identifier that its CHRS or CODEPAGE
// line (FTS-5003) gives, and the name that iconv knows it by.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "packet_records.h"

// A character set as a message names it.
struct CharsetIdentifier {
  std::string_view word;   // "CP866" of a CHRS line, "437" of a CODEPAGE line
  bool code_page = false;  // the number of a CODEPAGE line
};

// The identifier that the first CHRS or CODEPAGE additional line of
// `lines` gives (the names compared with the letters A to Z matching a to
// z): the first word of its value ("CP866" of "CP866 2", "437" of "437"),
// which lies in the line. None where no such line is there, or where the
// first one has no word.
std::optional<CharsetIdentifier> message_charset(const ExtensionLine* lines) noexcept;

// Room for an iconv name and its NUL.
inline constexpr std::size_t CHARSET_NAME_ROOM = 64;

// Writes the iconv name of `identifier` into `name`: for a code page "CP"
// and its number; for an identifier of FTS-5003's table the name it gives
// there (IBMPC is "CP437", LATIN-1 "ISO-8859-1", ALT "CP866", ...),
// compared with the letters A to Z matching a to z; else the identifier
// itself, which iconv may know as it is (CP850, KOI8-R, UTF-8) or not.
// False where the identifier holds a byte other than the letters, digits
// and - _ . : ( ) + that names of character sets are made of (iconv would
// read "CP8\xFF66" as CP866, and "UTF-8//IGNORE" as a request to drop what
// does not decode), or where the name does not fit, which no name of a
// character set does.
bool iconv_charset_name(const CharsetIdentifier& identifier,
                        char (&name)[CHARSET_NAME_ROOM]) noexcept;
