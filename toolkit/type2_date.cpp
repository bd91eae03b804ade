// The date field of a packed message as a type 3 date text.
#include "type2_date.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "packet_dates.h"

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

int two_digits(const char* at) noexcept { return (at[0] - '0') * 10 + (at[1] - '0'); }

// The seconds of a date text whose time ends it as hh:mm:ss, blanks behind
// it allowed; nullptr for any other text, such as the weekday form.
const char* seconds_of(std::string_view date) noexcept {
  date = date.substr(0, date.find_last_not_of(' ') + 1);
  const std::size_t n = date.size();
  if (n < 8 || date[n - 3] != ':' || date[n - 6] != ':' || !is_digit(date[n - 5]) ||
      !is_digit(date[n - 4]) || !is_digit(date[n - 2]) || !is_digit(date[n - 1]) ||
      date[n - 2] > '5')
    return nullptr;
  return date.data() + n - 2;
}

int days_in_month(int year, int month) noexcept {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

// The month (1 to 12) of three letters, as the date conversion reads them
// (any letter case); 0 for none.
int month_of(const char* word) noexcept {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t m = 0; m < MONTH_NAMES.size(); ++m) {
    const char* name = MONTH_NAMES[m];
    if (lower(word[0]) == lower(name[0]) && lower(word[1]) == lower(name[1]) &&
        lower(word[2]) == lower(name[2]))
      return static_cast<int>(m + 1);
  }
  return 0;
}

void put_two(char* out, int value) noexcept {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// The two forms that packets hold, read at their fixed places where every
// field is in its range: the date conversion then gives these fields
// unchanged, and is spared. "dd Mmm yy  hh:mm:ss" and "Www dd Mmm yy
// hh:mm" (dd maybe " d"), nineteen characters each. False for any other
// text, which the conversion reads.
bool read_plain_form(const char* field, std::size_t length, char* out) noexcept {
  if (length != DATE2_LENGTH) return false;
  const char* day = nullptr;
  const char* rest = nullptr;  // "Mmm yy" and the time behind one or two blanks
  const char* seconds = nullptr;
  if (is_digit(field[0]) && is_digit(field[1]) && field[2] == ' ' && field[9] == ' ' &&
      field[10] == ' ' && field[16] == ':') {
    day = field;
    rest = field + 3;
    seconds = field + 17;
    if (!is_digit(seconds[0]) || !is_digit(seconds[1]) || seconds[0] > '5') return false;
  } else if (field[0] >= 'A' && field[0] <= 'Z' && field[3] == ' ' &&
             (field[4] == ' ' || is_digit(field[4])) && is_digit(field[5]) && field[6] == ' ' &&
             field[13] == ' ') {
    day = field + 4;
    rest = field + 7;
  } else {
    return false;
  }
  // rest: "Mmm yy" then the time, "hh:mm" at rest + 7 (one blank) or + 8.
  const char* time = rest + (seconds != nullptr ? 8 : 7);
  if (rest[3] != ' ' || !is_digit(rest[4]) || !is_digit(rest[5]) || !is_digit(time[0]) ||
      !is_digit(time[1]) || time[2] != ':' || !is_digit(time[3]) || !is_digit(time[4]))
    return false;
  const int month = month_of(rest);
  const int day_number = day[0] == ' ' ? day[1] - '0' : two_digits(day);
  const int short_year = two_digits(rest + 4);
  const int year = short_year <= 68 ? 2000 + short_year : 1900 + short_year;
  const int hour = two_digits(time);
  const int minute = two_digits(time + 3);
  if (month == 0 || day_number < 1 || day_number > days_in_month(year, month) || hour > 23 ||
      minute > 59)
    return false;
  put_two(out, year / 100);
  put_two(out + 2, year % 100);
  put_two(out + 4, month);
  put_two(out + 6, day_number);
  put_two(out + 8, hour);
  put_two(out + 10, minute);
  if (seconds != nullptr)
    put_two(out + 12, two_digits(seconds));
  else
    put_two(out + 12, 0);
  out[TYPE2_DATE3_LENGTH] = '\0';
  return true;
}

}  // namespace

bool pkt_type2_date3(const char* field, std::size_t length, char* out) noexcept {
  if (read_plain_form(field, length, out)) return true;
  const char* digits = pkt_date2_to_date3(field);
  if (digits == nullptr) return false;
  // The conversion gives 14 digits for every date that it reads.
  std::memcpy(out, digits, TYPE2_DATE3_LENGTH + 1);
  if (const char* seconds = seconds_of(std::string_view(field, length)))
    std::memcpy(out + 12, seconds, 2);
  return true;
}
