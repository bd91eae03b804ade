// The warnings about the dates of messages.
#include "date_warnings.h"

namespace {

// The year that a reader of the two-digit year takes it for: 00 to 68 are
// 2000 to 2068, 69 to 99 are 1969 to 1999, as POSIX's %y reads them.
std::int32_t year_read(std::int32_t two_digits) noexcept {
  return two_digits <= 68 ? 2000 + two_digits : 1900 + two_digits;
}

constexpr PacketNote DATE_TEXT{PacketNoteKind::date_text, "Date"};
constexpr PacketNote DATE_YEAR{PacketNoteKind::date_year, "Date"};

}  // namespace

void pkt_report_odd_date(PacketDiagnostics& diagnostics, const Date2Written& written,
                         const char* date2) noexcept {
  if (!written.has_digits) {
    diagnostics.message_warning(DATE_TEXT, "its date has no digits: it is written as %d blanks",
                                DATE2_LENGTH);
    return;
  }
  if (written.year == 0) {
    diagnostics.message_warning(
        DATE_TEXT, "its date lies outside the years 1 to 9999: it is written as %d blanks",
        DATE2_LENGTH);
    return;
  }
  if (written.carried)
    diagnostics.message_warning(
        DATE_TEXT,
        "its date has a field outside its range, carried into the next: it is written as "
        "\"%.*s\"",
        DATE2_LENGTH, date2);
  const std::int32_t two_digits = written.year % 100;
  if (year_read(two_digits) != written.year)
    diagnostics.message_warning(
        DATE_YEAR,
        "its date's year %d cannot be written in two digits: it is written as %02d, which "
        "reads as %d",
        written.year, two_digits, year_read(two_digits));
  else if (written.year < SAFE_YEAR_FIRST || written.year > SAFE_YEAR_LAST)
    diagnostics.message_warning(
        DATE_YEAR,
        "its date's year %d is written as %02d, which readers of the two-digit year take "
        "differently outside %d to %d",
        written.year, two_digits, SAFE_YEAR_FIRST, SAFE_YEAR_LAST);
}
