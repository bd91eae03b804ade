// The date field of a packed message as a type 3 date text and as a
// calendar date.
#pragma once

#include <cstddef>
#include <optional>

#include "packet_dates.h"

// The length of a type 3 date text.
inline constexpr std::size_t TYPE2_DATE3_LENGTH = 14;

// The type 3 date text (14 digits, a NUL behind them; `out` holds at least
// DATE_BUF_SIZE characters) of the `length` characters of a date field,
// which a NUL follows: pkt_date2_to_date3's, with the seconds of a date
// text whose time ends it as hh:mm:ss (blanks behind it allowed, the
// seconds 00 to 59), which that conversion does not take. False, `out`
// untouched, when the text reads as no date.
bool pkt_type2_date3(const char* field, std::size_t length, char* out) noexcept;

// The date and time that the `length` characters of a date field stand
// for, which a NUL follows: those of pkt_type2_date3's text. None when the
// text reads as no date.
std::optional<PacketCalendar> pkt_type2_calendar(const char* field, std::size_t length) noexcept;
