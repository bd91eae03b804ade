// The warnings of a conversion into a type 2 packet about the dates of
// messages that the type 2 packet holds other than they were written, or
// that its readers take differently.
#pragma once

#include <cstdint>

#include "packet_dates.h"
#include "packet_diagnostics.h"

// The years that every reader of the two-digit year of a type 2 date takes
// alike.
inline constexpr std::int32_t SAFE_YEAR_FIRST = 1980;
inline constexpr std::int32_t SAFE_YEAR_LAST = 2037;

// The warnings of pkt_warn_odd_date; `date2` is the date's text in the
// packet, DATE2_LENGTH characters.
void pkt_report_odd_date(PacketDiagnostics& diagnostics, const Date2Written& written,
                         const char* date2) noexcept;

// Warns about a message's date whose fields carried, that has no digits or
// whose year lies outside SAFE_YEAR_FIRST to SAFE_YEAR_LAST. A date of 14
// digits in its range, nearly every one, is told by a single compare.
inline void pkt_warn_odd_date(PacketDiagnostics& diagnostics, const Date2Written& written,
                              const char* date2) noexcept {
  constexpr auto SAFE_SPAN = static_cast<std::uint32_t>(SAFE_YEAR_LAST - SAFE_YEAR_FIRST);
  if (static_cast<std::uint32_t>(written.year - SAFE_YEAR_FIRST) > SAFE_SPAN || written.carried)
    pkt_report_odd_date(diagnostics, written, date2);
}
