// The one number rule of address and date texts: spaces and tabs skipped,
// one optional sign, decimal digits.
#pragma once

#include <cstdint>

// Reads a number at `text`, looking at no character at or behind `end`
// (nullptr: the text's NUL ends it). Digits accumulate modulo 2^32 and a "-"
// negates; callers narrow the result to their own width. No digits give 0.
// *stop (OUT, may be nullptr) receives the first character not read.
std::uint32_t pkt_read_number(const char* text, const char* end, const char** stop) noexcept;
