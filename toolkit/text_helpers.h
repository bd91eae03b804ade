// Small clean-up helpers on texts: control characters, trailing CRs, and
// the split of a message ID. They are the toolkit's offer to programs built
// on it, kept to their contracts by their tests whether or not the two
// programs here call them; the rule of an ID's leading blank is also the
// programs' own.
#pragma once

#include <cstdint>

inline constexpr int ID_TEXT_SIZE = 256;

// Turns tabs into blanks and removes the control characters 0 to 30 but CR,
// and the byte 0x8D, in place. `length` is the text's length; yields the
// length after the clean-up.
std::int16_t pkt_clean_text(char* text, std::int16_t length) noexcept;

// Removes the CRs at the end of `text`, in place; yields `text`.
char* pkt_strip_cr(char* text) noexcept;

// Whether an ID names its origin: one with a leading blank gives only a
// serial number, and its origin is the message's own (the address of its
// From text).
constexpr bool pkt_id_names_origin(const char* id) noexcept { return id[0] != ' '; }

// Splits a message ID into its origin text and serial number (*serial, OUT).
// The origin text in the operation's buffer, or nullptr.
const char* pkt_split_id(const char* id, const char* address, std::int32_t* serial) noexcept;
