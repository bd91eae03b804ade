// A calendar date and time of day, as a message's date text stands for it,
// and its text (1990/01/05 08:30:00, or ISO 8601).
#pragma once

#include <cstddef>
#include <cstdint>

// A date and time of day of the proleptic Gregorian calendar, every field
// within its range, the year from 1 to 9999: what a message's date text
// stands for.
struct PacketCalendar {
  std::int16_t year;
  std::uint8_t month;  // 1 is January
  std::uint8_t day;    // 1 to 31
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t second;

  bool operator==(const PacketCalendar&) const = default;
};

// The length of a calendar written by pkt_write_calendar.
inline constexpr std::size_t CALENDAR_TEXT_LENGTH = 19;

// Writes "YYYY?MM?DD#HH:MM:SS" at `out` (CALENDAR_TEXT_LENGTH characters,
// no NUL), `?` being `date_separator` and `#` `time_separator`: the
// listing's "1990/01/05 08:30:00", ISO 8601's "1990-01-05T08:30:00".
void pkt_write_calendar(const PacketCalendar& calendar, char date_separator, char time_separator,
                        char* out) noexcept;
