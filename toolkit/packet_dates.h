// Conversion between the type 3 date text (YYYYMMDDHHMMSS) and the two
// type 2 date texts, through a 32-bit count of seconds since 1970. The
// conversions are the toolkit's offer to programs built on it, each kept to
// its contract by the tests whether or not the two programs here call it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "packet_calendar.h"

inline constexpr int DATE_BUF_SIZE = 21;

// The length of both type 2 date texts, and of the blanks that stand for a
// date that cannot be shown.
inline constexpr int DATE2_LENGTH = 19;

// A count of seconds since 1 January 1970 00:00:00, with no time zone; -1 is
// no date.
using PacketTime = std::int32_t;

extern const std::array<const char*, 12> MONTH_NAMES;

// The date and time that a type 3 date text stands for, its fields carried
// as pkt_parse_date3 carries them (month 13 is January of the next year),
// whatever the range of the time value: what tarvik writes for it. None
// where its year lies outside 1 to 9999 (a text without digits, say).
std::optional<PacketCalendar> pkt_date3_calendar(const char* text) noexcept;

// The calendar of a type 3 date text of 14 digits whose fields are all
// within their ranges, as pkt_type2_date3 writes one; the digits are taken
// as they stand.
PacketCalendar pkt_plain_date3_calendar(const char* digits) noexcept;

// The time of a type 3 date text, or -1.
PacketTime pkt_parse_date3(const char* text) noexcept;

// The type 2 date text of `time`: the weekday form "Fri  5 Jan 90 08:30" when
// weekday_form is nonzero, else the seconds form "05 Jan 90  08:30:00". The
// text lives in the operation's buffer until its next call.
const char* pkt_format_date2(PacketTime time, std::int16_t weekday_form) noexcept;

// The type 2 date text of a type 3 date text, always DATE2_LENGTH
// characters: DATE2_LENGTH blanks when the date cannot be shown. The text
// lives in pkt_format_date2's buffer.
const char* pkt_date3_to_date2(const char* text, std::int16_t weekday_form) noexcept;

// As pkt_date3_to_date2, for the `length` characters at `text`, which a NUL
// follows (a std::string's, say): the DATE2_LENGTH characters are written at
// `out`, without a NUL. The known length spares the search for the end of
// the text.
void pkt_date3_to_date2_at(const char* text, std::size_t length, std::int16_t weekday_form,
                           char* out) noexcept;

// What the type 2 text of a type 3 date text stands for: a date whose fields
// were written as they stand, or one that a field beyond its range carried
// into, or blanks.
struct Date2Written {
  std::int32_t year;  // the year of the date written, 1 to 9999; 0 for the blanks
  bool carried;       // a field lay outside its range (month 13, second 75, day 0 ...)
  bool has_digits;    // false where the text holds no digit at all
};

// As pkt_date3_to_date2_at, telling what was written. The plain 14-digit
// date in its range, the common one, costs no more.
Date2Written pkt_date3_to_date2_checked_at(const char* text, std::size_t length,
                                           std::int16_t weekday_form, char* out) noexcept;

// The time of a type 2 date text in either form (or dd-mm-yy hh:mm:ss), or
// -1 when it reads as no date or as one outside the time value's range. A
// two-digit year of 00 to 68 is 2000 to 2068, one of 69 to 99 is 1969 to
// 1999.
PacketTime pkt_parse_date2(const char* text) noexcept;

// The 14-digit type 3 date text of `time`, in the operation's buffer.
const char* pkt_format_date3(PacketTime time) noexcept;

// The type 3 date text of a type 2 date text, read as pkt_parse_date2 reads
// it: also for a date outside the time value's range, as long as its year
// lies between 1 and 9999; nullptr when it reads as no date or its year lies
// outside those. The text lives in pkt_format_date3's buffer.
const char* pkt_date2_to_date3(const char* text) noexcept;
