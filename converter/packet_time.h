// The time that a type 2+ packet header names: when the packet is written,
// or the time that SOURCE_DATE_EPOCH gives, so that the same input can be
// converted again to the same bytes.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

// The fields of the header's date, in UTC.
struct PacketTime {
  std::uint16_t year;    // e.g. 2026
  std::uint16_t month;   // 0 to 11
  std::uint16_t day;     // 1 to 31
  std::uint16_t hour;    // 0 to 23
  std::uint16_t minute;  // 0 to 59
  std::uint16_t second;  // 0 to 60
};

// SOURCE_DATE_EPOCH's seconds since 1970 (UTC): decimal digits alone, up to
// the end of the year 9999. Absent when the text is absent or empty; false
// when it is set to anything else.
bool read_source_date_epoch(const char* text, std::optional<std::time_t>* seconds) noexcept;

// `fixed` where it is given, else the current time.
PacketTime packet_time(std::optional<std::time_t> fixed) noexcept;
