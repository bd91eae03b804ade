// Parsing and formatting of the type 3 and type 2 date texts, with the
// calendar arithmetic behind them.
#include "packet_dates.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ascii_rules.h"
#include "number_reader.h"

constexpr std::array<const char*, 12> MONTH_NAMES = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

constexpr std::array<const char*, 7> WEEKDAY_NAMES = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};

constexpr int MONTH_WORD_SIZE = 20;  // 19 characters of a month word and a NUL
constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t TIME_MAX = std::numeric_limits<PacketTime>::max();

char date2_buffer[DATE_BUF_SIZE];
char date3_buffer[DATE_BUF_SIZE];

// --- calendar ------------------------------------------------------------

// A date and time as read from a text, each field unchecked. Held in 64
// bits so that the carry of any 32-bit field cannot overflow.
struct CalendarRecord {
  std::int64_t year;
  std::int64_t month;  // 1 is January
  std::int64_t day;
  std::int64_t hour;
  std::int64_t minute;
  std::int64_t second;
};

// A point in time broken into its parts, every part within its range.
struct BrokenTime {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
  int weekday;  // 0 is Sunday
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) noexcept { return a - floor_div(a, b) * b; }

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (month 1 to 12, day 1 to 31). Counting from 1 March puts the leap
// day at the end of the year, and 400 years are always 146097 days.
std::int64_t days_from_civil(std::int64_t year, int month, int day) noexcept {
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t month_from_march = month > 2 ? month - 3 : month + 9;
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The reverse of days_from_civil.
void civil_from_days(std::int64_t days, BrokenTime* time) noexcept {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  time->day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  time->month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  time->year = year_of_era + era * 400 + (time->month <= 2 ? 1 : 0);
}

// Seconds since 1970 of a calendar record: a field beyond its range carries
// into the next larger unit and a field below it borrows from it.
std::int64_t record_seconds(const CalendarRecord& record) noexcept {
  const std::int64_t months = record.month - 1;
  const std::int64_t year = record.year + floor_div(months, 12);
  const int month = static_cast<int>(floor_mod(months, 12)) + 1;
  const std::int64_t days = days_from_civil(year, month, 1) + record.day - 1;
  return days * SECONDS_PER_DAY + record.hour * 3600 + record.minute * 60 + record.second;
}

BrokenTime break_seconds(std::int64_t seconds) noexcept {
  BrokenTime time{};
  const std::int64_t days = floor_div(seconds, SECONDS_PER_DAY);
  const std::int64_t of_day = seconds - days * SECONDS_PER_DAY;
  civil_from_days(days, &time);
  time.hour = static_cast<int>(of_day / 3600);
  time.minute = static_cast<int>(of_day / 60 % 60);
  time.second = static_cast<int>(of_day % 60);
  time.weekday = static_cast<int>(floor_mod(days + 4, 7));  // 1970-01-01 was a Thursday
  return time;
}

// The time value of a count of seconds, or -1 outside its range.
PacketTime to_time(std::int64_t seconds) noexcept {
  return seconds >= 0 && seconds <= TIME_MAX ? static_cast<PacketTime>(seconds) : -1;
}

// --- writing -------------------------------------------------------------

char* put_digits(char* out, std::int64_t value, int count) noexcept {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + count;
}

char* put_text(char* out, const char* text) noexcept {
  while (*text != '\0') *out++ = *text++;
  return out;
}

// Writes a type 2 date text; the year is shown within its century.
const char* write_date2(const BrokenTime& time, std::int16_t weekday_form) noexcept {
  char* out = date2_buffer;
  const std::int64_t year = floor_mod(time.year, 100);
  if (weekday_form != 0) {
    // "%a %d %b %y %H:%M", the tens digit of the day blanked when it is 0
    out = put_text(out, WEEKDAY_NAMES[static_cast<std::size_t>(time.weekday)]);
    *out++ = ' ';
    out = put_digits(out, time.day, 2);
    *out++ = ' ';
    out = put_text(out, MONTH_NAMES[static_cast<std::size_t>(time.month - 1)]);
    *out++ = ' ';
    out = put_digits(out, year, 2);
    *out++ = ' ';
    out = put_digits(out, time.hour, 2);
    *out++ = ':';
    out = put_digits(out, time.minute, 2);
    if (date2_buffer[4] == '0') date2_buffer[4] = ' ';
  } else {
    // "%d %b %y  %H:%M:%S"
    out = put_digits(out, time.day, 2);
    *out++ = ' ';
    out = put_text(out, MONTH_NAMES[static_cast<std::size_t>(time.month - 1)]);
    *out++ = ' ';
    out = put_digits(out, year, 2);
    out = put_text(out, "  ");
    out = put_digits(out, time.hour, 2);
    *out++ = ':';
    out = put_digits(out, time.minute, 2);
    *out++ = ':';
    out = put_digits(out, time.second, 2);
  }
  *out = '\0';
  return date2_buffer;
}

// --- type 3 text ---------------------------------------------------------

// Reads the six fields of a type 3 date text at their fixed places. Each is
// read within its own characters; a text that ends early gives no
// characters, and so 0, for the fields behind its end.
CalendarRecord read_date3(const char* text) noexcept {
  static constexpr int WIDTHS[5] = {4, 2, 2, 2, 2};
  std::int64_t fields[6] = {};
  const char* place = text;
  for (int i = 0; i < 5; ++i) {
    const char* end = place;
    while (end - place < WIDTHS[i] && *end != '\0') ++end;
    fields[i] = static_cast<std::int32_t>(pkt_read_number(place, end, nullptr));
    place = end;
  }
  // The second takes all digits from its place on.
  fields[5] = static_cast<std::int32_t>(pkt_read_number(place, nullptr, nullptr));
  return CalendarRecord{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

// --- type 3 to type 2, the common case -----------------------------------

constexpr bool is_leap(unsigned year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned days_in_month(unsigned year, unsigned month) noexcept {
  constexpr unsigned DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

// The weekday (0 is Sunday) of a date of the proleptic Gregorian calendar
// from year 1 on. January and February count with the year before, so that
// the leap day of a year moves the weekdays from 1 March on. MONTH_SHIFT
// holds, modulo 7, the days of a common year before each month, less one
// from March on, where the year itself is counted instead of the one
// before.
constexpr unsigned weekday_of(unsigned year, unsigned month, unsigned day) noexcept {
  constexpr unsigned MONTH_SHIFT[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const unsigned y = month < 3 ? year - 1 : year;
  return (y + y / 4 - y / 100 + y / 400 + MONTH_SHIFT[month - 1] + day) % 7;
}

// The months of the years that messages are mostly dated in, looked up
// instead of worked out: for each, the weekday of its first day in the low 3
// bits and its number of days above them.
constexpr unsigned MONTHS_FIRST_YEAR = 1900;
constexpr std::size_t MONTHS_YEARS = 200;
constexpr auto MONTHS = [] {
  std::array<std::uint8_t, MONTHS_YEARS * 12> months{};
  for (unsigned i = 0; i < months.size(); ++i) {
    const unsigned year = MONTHS_FIRST_YEAR + i / 12;
    const unsigned month = i % 12 + 1;
    months[i] =
        static_cast<std::uint8_t>(weekday_of(year, month, 1) | days_in_month(year, month) << 3);
  }
  return months;
}();

// The weekday names by the days that a date lies after a Sunday, up to the
// 37 that the first weekday of a month (0 to 6) and a day of it less one (0
// to 30) give.
constexpr auto WEEKDAYS_AFTER_SUNDAY = [] {
  std::array<const char*, 37> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = WEEKDAY_NAMES[i % 7];
  return names;
}();

// The number of the two characters at `text` where both are digits, else a
// number above 99. Only the second is tested: a first one above "9" gives
// 100 or more, and one below "0" wraps the unsigned product round to more
// than 4 billion, which a second digit cannot bring back.
unsigned two_digits(const char* text) noexcept {
  const unsigned tens = static_cast<unsigned char>(text[0]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(text[1]) - unsigned{'0'};
  return ones > 9 ? 100 : tens * 10 + ones;
}

// Whether the two characters at `text` are a minute or second of 00 to 59:
// tested on the digits themselves, which costs less than their number.
bool is_minute(const char* text) noexcept {
  return static_cast<unsigned char>(text[0]) - unsigned{'0'} <= 5 &&
         static_cast<unsigned char>(text[1]) - unsigned{'0'} <= 9;
}

// Whether the 14 characters at `text` are the digits of a date whose every
// field is within its range, from year 1 on: those that write_plain_date3
// writes.
bool is_plain_date3(const char* text) noexcept {
  const unsigned century = two_digits(text);
  const unsigned year_of_century = two_digits(text + 2);
  const unsigned year = century * 100 + year_of_century;
  const unsigned month = two_digits(text + 4);
  const unsigned day = two_digits(text + 6);
  return century <= 99 && year_of_century <= 99 && year != 0 && month - 1 < 12 && day != 0 &&
         two_digits(text + 8) <= 23 && is_minute(text + 10) && is_minute(text + 12) &&
         day <= days_in_month(year, month);
}

// Writes the DATE2_LENGTH characters of the type 2 text of a type 3 text of
// 14 digits (`text` holds at least 14 characters) with every field within
// its range, from year 1 on: its fields need no carrying, and the type 2
// text takes their digits as they stand; only the weekday has to be worked
// out. Yields the year, or 0, with nothing written, for any other text.
unsigned write_plain_date3(const char* text, std::int16_t weekday_form, char* out) noexcept {
  const unsigned century = two_digits(text);
  const unsigned year_of_century = two_digits(text + 2);
  const unsigned year = century * 100 + year_of_century;
  const unsigned month = two_digits(text + 4);
  const unsigned day = two_digits(text + 6);
  if (century > 99 || year_of_century > 99 || year == 0 || month - 1 >= 12 || day == 0 ||
      two_digits(text + 8) > 23 || !is_minute(text + 10) || !is_minute(text + 12))
    return 0;
  unsigned weekday = 0;  // days after a Sunday
  if (const unsigned at = (year - MONTHS_FIRST_YEAR) * 12 + month - 1; at < MONTHS.size()) {
    if (day > unsigned{MONTHS[at]} >> 3) return 0;
    weekday = (MONTHS[at] & 7u) + day - 1;
  } else {
    if (day > days_in_month(year, month)) return 0;
    weekday = weekday_of(year, month, day);
  }
  const char* m = MONTH_NAMES[month - 1];
  if (weekday_form != 0) {
    // "Fri  5 Jan 90 08:30": the tens digit of the day blanked when it is 0.
    const char* w = WEEKDAYS_AFTER_SUNDAY[weekday];
    const char date[DATE2_LENGTH] = {
        w[0],    w[1],    w[2],     ' ',     text[6] == '0' ? ' ' : text[6],
        text[7], ' ',     m[0],     m[1],    m[2],
        ' ',     text[2], text[3],  ' ',     text[8],
        text[9], ':',     text[10], text[11]};
    std::memcpy(out, date, DATE2_LENGTH);
  } else {
    // "05 Jan 90  08:30:00"
    const char date[DATE2_LENGTH] = {text[6],  text[7],  ' ', m[0],     m[1],    m[2],    ' ',
                                     text[2],  text[3],  ' ', ' ',      text[8], text[9], ':',
                                     text[10], text[11], ':', text[12], text[13]};
    std::memcpy(out, date, DATE2_LENGTH);
  }
  return year;
}

// --- type 2 text ---------------------------------------------------------

// The fields that the three type 2 patterns fill; shared by all tries.
struct Date2Fields {
  std::int32_t day = 0;
  std::int32_t month = 0;  // 0 while no pattern gave a month number
  std::int32_t year = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  char month_word[MONTH_WORD_SIZE] = {};
};

// Where a pattern's conversion stores its field: a number for %d, the month
// word for %s.
struct Target {
  std::int32_t* number;
  char* word;
};

bool is_white(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

const char* skip_white(const char* p) noexcept {
  while (is_white(*p)) ++p;
  return p;
}

// Matches `text` against `pattern`: a blank matches any run of white space,
// also an empty one; %d reads an optionally signed decimal number and %s a
// run of non-white characters, both after white space; any other character
// matches itself. Stops at the first mismatch; the number of fields read.
int scan_fields(const char* text, const char* pattern, const Target* targets) noexcept {
  int count = 0;
  const char* p = text;
  for (const char* f = pattern; *f != '\0'; ++f) {
    if (is_white(*f)) {
      p = skip_white(p);
    } else if (f[0] == '%' && f[1] == 'd') {
      ++f;
      p = skip_white(p);
      const char* digits = *p == '+' || *p == '-' ? p + 1 : p;
      if (!is_digit(*digits)) return count;
      *targets[count].number = static_cast<std::int32_t>(pkt_read_number(p, nullptr, &p));
      ++count;
    } else if (f[0] == '%' && f[1] == 's') {
      ++f;
      p = skip_white(p);
      if (*p == '\0') return count;
      // The whole run is taken; only its first characters fit the field.
      char* word = targets[count].word;
      int length = 0;
      for (; *p != '\0' && !is_white(*p); ++p) {
        if (length < MONTH_WORD_SIZE - 1) word[length++] = *p;
      }
      word[length] = '\0';
      ++count;
    } else {
      if (*p != *f) return count;
      ++p;
    }
  }
  return count;
}

// The month (1 is January) that a month word names by its first three
// letters, or 0.
std::int32_t month_of_word(const char* word) noexcept {
  for (std::size_t m = 0; m < MONTH_NAMES.size(); ++m) {
    const char* name = MONTH_NAMES[m];
    int i = 0;
    while (i < 3 && word[i] != '\0' && pkt_ascii_lower(word[i]) == pkt_ascii_lower(name[i])) ++i;
    if (i == 3) return static_cast<std::int32_t>(m + 1);
  }
  return 0;
}

// Reads a type 2 date text by trying its three patterns; false when none of
// them reads the 5 fields up to the minute.
bool read_date2(const char* text, Date2Fields* fields) noexcept {
  constexpr int ACCEPTED = 5;
  const Target seconds_form[] = {{&fields->day, nullptr},    {nullptr, fields->month_word},
                                 {&fields->year, nullptr},   {&fields->hour, nullptr},
                                 {&fields->minute, nullptr}, {&fields->second, nullptr}};
  const Target numeric_form[] = {{&fields->day, nullptr},    {&fields->month, nullptr},
                                 {&fields->year, nullptr},   {&fields->hour, nullptr},
                                 {&fields->minute, nullptr}, {&fields->second, nullptr}};
  if (scan_fields(text, "%d %s %d %d:%d:%d", seconds_form) >= ACCEPTED) return true;
  if (scan_fields(text, "%d-%d-%d %d:%d:%d", numeric_form) >= ACCEPTED) return true;
  // The weekday form: its weekday and blank are skipped unread.
  for (int i = 0; i < 4; ++i) {
    if (text[i] == '\0') return false;
  }
  return scan_fields(text + 4, "%d %s %d %d:%d", seconds_form) >= ACCEPTED;
}

// The year that the year field of a type 2 date text stands for: 0 to 68
// are 2000 to 2068 (the window of POSIX %y), 69 to 1900 count years since
// 1900 (90 is 1990), and a year above 1900 is a full year.
std::int64_t full_year(std::int32_t year) noexcept {
  if (year > 1900) return year;
  if (year >= 0 && year <= 68) return std::int64_t{year} + 2000;
  return std::int64_t{year} + 1900;
}

// Seconds since 1970 of a type 2 date text, in *seconds (OUT), whatever
// their range; false when none of the patterns reads the text.
bool date2_seconds(const char* text, std::int64_t* seconds) noexcept {
  if (text == nullptr) return false;
  Date2Fields fields;
  if (!read_date2(text, &fields)) return false;
  std::int64_t month = fields.month;
  if (month == 0 && fields.month_word[0] != '\0') month = month_of_word(fields.month_word);
  const std::int64_t hour = fields.hour > 23 ? 0 : fields.hour;
  // The seconds of the text are not taken.
  *seconds = record_seconds(
      CalendarRecord{full_year(fields.year), month, fields.day, hour, fields.minute, 0});
  return true;
}

// Writes the 14-digit type 3 text of a time whose year has four digits at
// most.
const char* write_date3(const BrokenTime& time) noexcept {
  char* out = date3_buffer;
  out = put_digits(out, time.year, 4);
  out = put_digits(out, time.month, 2);
  out = put_digits(out, time.day, 2);
  out = put_digits(out, time.hour, 2);
  out = put_digits(out, time.minute, 2);
  out = put_digits(out, time.second, 2);
  *out = '\0';
  return date3_buffer;
}

bool holds_digit(const char* text) noexcept {
  for (; *text != '\0'; ++text) {
    if (is_digit(*text)) return true;
  }
  return false;
}

// The type 2 text of a type 3 text that is no plain date, by its time; in
// pkt_format_date2's buffer. What it stands for goes to *written.
[[gnu::noinline]] const char* write_carried_date3(const char* text, std::int16_t weekday_form,
                                                  Date2Written* written) noexcept {
  *written = Date2Written{0, false, text != nullptr && holds_digit(text)};
  // A date outside the range of the time value is still shown when its year
  // has four digits at most: messages may well be dated after 2038. For a
  // date in the range this is the text of its time value.
  if (text != nullptr) {
    const CalendarRecord record = read_date3(text);
    const BrokenTime time = break_seconds(record_seconds(record));
    // The fields carried where the time they give breaks into others.
    written->carried = time.year != record.year || time.month != record.month ||
                       time.day != record.day || time.hour != record.hour ||
                       time.minute != record.minute || time.second != record.second;
    if (time.year >= 1 && time.year <= 9999) {
      written->year = static_cast<std::int32_t>(time.year);
      return write_date2(time, weekday_form);
    }
  }
  for (int i = 0; i < DATE2_LENGTH; ++i) date2_buffer[i] = ' ';
  date2_buffer[DATE2_LENGTH] = '\0';
  return date2_buffer;
}

}  // namespace

std::optional<PacketCalendar> pkt_date3_calendar(const char* text) noexcept {
  if (text == nullptr) return std::nullopt;
  // 14 digits of fields within their ranges carry nothing: the calendar is
  // their digits, as write_plain_date3 takes them.
  if (strnlen(text, 15) == 14 && is_plain_date3(text)) return pkt_plain_date3_calendar(text);
  const BrokenTime time = break_seconds(record_seconds(read_date3(text)));
  if (time.year < 1 || time.year > 9999) return std::nullopt;
  return PacketCalendar{
      static_cast<std::int16_t>(time.year),   static_cast<std::uint8_t>(time.month),
      static_cast<std::uint8_t>(time.day),    static_cast<std::uint8_t>(time.hour),
      static_cast<std::uint8_t>(time.minute), static_cast<std::uint8_t>(time.second)};
}

PacketCalendar pkt_plain_date3_calendar(const char* digits) noexcept {
  const auto two = [digits](int at) {
    return static_cast<std::uint8_t>((digits[at] - '0') * 10 + (digits[at + 1] - '0'));
  };
  return PacketCalendar{
      static_cast<std::int16_t>(two(0) * 100 + two(2)), two(4), two(6), two(8), two(10), two(12)};
}

void pkt_write_calendar(const PacketCalendar& calendar, char date_separator, char time_separator,
                        char* out) noexcept {
  out = put_digits(out, calendar.year, 4);
  *out++ = date_separator;
  out = put_digits(out, calendar.month, 2);
  *out++ = date_separator;
  out = put_digits(out, calendar.day, 2);
  *out++ = time_separator;
  out = put_digits(out, calendar.hour, 2);
  *out++ = ':';
  out = put_digits(out, calendar.minute, 2);
  *out++ = ':';
  put_digits(out, calendar.second, 2);
}

PacketTime pkt_parse_date3(const char* text) noexcept {
  if (text == nullptr) return -1;
  return to_time(record_seconds(read_date3(text)));
}

const char* pkt_format_date2(PacketTime time, std::int16_t weekday_form) noexcept {
  return write_date2(break_seconds(time), weekday_form);
}

const char* pkt_date3_to_date2(const char* text, std::int16_t weekday_form) noexcept {
  // The length is found first, so that the 14 characters can be read at
  // once without reading behind the text's end. Anything behind them, even
  // a 15th digit of the second, is left to the carrying path.
  if (text != nullptr && strnlen(text, 15) == 14 &&
      write_plain_date3(text, weekday_form, date2_buffer) != 0) {
    date2_buffer[DATE2_LENGTH] = '\0';
    return date2_buffer;
  }
  Date2Written written{};
  return write_carried_date3(text, weekday_form, &written);
}

void pkt_date3_to_date2_at(const char* text, std::size_t length, std::int16_t weekday_form,
                           char* out) noexcept {
  pkt_date3_to_date2_checked_at(text, length, weekday_form, out);
}

Date2Written pkt_date3_to_date2_checked_at(const char* text, std::size_t length,
                                           std::int16_t weekday_form, char* out) noexcept {
  // A NUL among the 14 characters is no digit: the plain path refuses it as
  // it refuses any other text that is not 14 digits. The plain path knows
  // its year already.
  if (text != nullptr && length == 14) {
    if (const unsigned year = write_plain_date3(text, weekday_form, out); year != 0)
      return Date2Written{static_cast<std::int32_t>(year), false, true};
  }
  Date2Written written{};
  std::memcpy(out, write_carried_date3(text, weekday_form, &written), DATE2_LENGTH);
  return written;
}

PacketTime pkt_parse_date2(const char* text) noexcept {
  std::int64_t seconds = 0;
  return date2_seconds(text, &seconds) ? to_time(seconds) : -1;
}

const char* pkt_format_date3(PacketTime time) noexcept { return write_date3(break_seconds(time)); }

const char* pkt_date2_to_date3(const char* text) noexcept {
  // Like the converter's direction, a date outside the range of the time
  // value is still shown while its year has four digits at most.
  std::int64_t seconds = 0;
  if (!date2_seconds(text, &seconds)) return nullptr;
  const BrokenTime time = break_seconds(seconds);
  return time.year >= 1 && time.year <= 9999 ? write_date3(time) : nullptr;
}
