// Calendar arithmetic written out once more, by leap-year counts rather than
// the toolkit's day-of-era formula, for the date fuzz targets to compare
// against. Every year divisible by 4 is a leap year but for the centuries
// not divisible by 400: between 1901 and 2099 that is every fourth year.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline std::int64_t floor_divide(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

inline bool is_leap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Leap years from year 1 up to and including `year`.
inline std::int64_t leap_years_through(std::int64_t year) {
  return floor_divide(year, 4) - floor_divide(year, 100) + floor_divide(year, 400);
}

// Days from 1 January 1970 to 1 January of `year`.
inline std::int64_t days_to_year(std::int64_t year) {
  return 365 * (year - 1970) + leap_years_through(year - 1) - leap_years_through(1969);
}

inline std::int64_t days_before_month(std::int64_t year, int month) {
  static constexpr int DAYS[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return DAYS[month - 1] + (month > 2 && is_leap(year) ? 1 : 0);
}

// Seconds since 1970 of six fields, each carried into the next larger unit
// when it lies outside its range.
inline std::int64_t seconds_of(std::int64_t year, std::int64_t month, std::int64_t day,
                               std::int64_t hour, std::int64_t minute, std::int64_t second) {
  const std::int64_t months = month - 1;
  year += floor_divide(months, 12);
  const int month_of_year = static_cast<int>(months - floor_divide(months, 12) * 12) + 1;
  const std::int64_t days = days_to_year(year) + days_before_month(year, month_of_year) + day - 1;
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

struct Broken {
  std::int64_t year;
  int month, day, hour, minute, second, weekday;  // weekday 0 is Sunday
};

inline Broken broken_of(std::int64_t seconds) {
  Broken b{};
  const std::int64_t days = floor_divide(seconds, 86400);
  const std::int64_t of_day = seconds - days * 86400;
  b.hour = static_cast<int>(of_day / 3600);
  b.minute = static_cast<int>(of_day / 60 % 60);
  b.second = static_cast<int>(of_day % 60);
  b.weekday = static_cast<int>(days + 4 - floor_divide(days + 4, 7) * 7);  // 1970-01-01: Thursday
  std::int64_t year = 1970 + floor_divide(days, 366);
  while (days_to_year(year + 1) <= days) ++year;
  while (days_to_year(year) > days) --year;
  b.year = year;
  const std::int64_t day_of_year = days - days_to_year(year);
  int month = 12;
  while (days_before_month(year, month) > day_of_year) --month;
  b.month = month;
  b.day = static_cast<int>(day_of_year - days_before_month(year, month)) + 1;
  return b;
}

// The two type 2 forms: "Fri  5 Jan 90 08:30" and "05 Jan 90  08:30:00".
inline std::string type2_text(const Broken& b, bool weekday_form) {
  static const char* const WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int year = static_cast<int>(b.year - floor_divide(b.year, 100) * 100);
  char text[64];
  if (weekday_form) {
    std::snprintf(text, sizeof text, "%s %02d %s %02d %02d:%02d", WEEKDAYS[b.weekday], b.day,
                  MONTHS[b.month - 1], year, b.hour, b.minute);
    if (text[4] == '0') text[4] = ' ';
  } else {
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", b.day, MONTHS[b.month - 1],
                  year, b.hour, b.minute, b.second);
  }
  return text;
}

inline std::string type3_text(const Broken& b) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", static_cast<int>(b.year), b.month,
                b.day, b.hour, b.minute, b.second);
  return text;
}

constexpr std::int64_t TIME_MAX = 2147483647;

}  // namespace fuzz
