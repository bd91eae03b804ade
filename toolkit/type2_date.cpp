// The date field of a packed message as a type 3 date text.
#include "type2_date.h"

#include <cstdint>
#include <cstring>
#include <iterator>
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
// (any letter case); 0 for none. The letters are compared as one number,
// each in lower case: setting bit 5 makes a capital small and turns no
// other character into a letter.
int month_of(const char* word) noexcept {
  constexpr auto key = [](char a, char b, char c) {
    const auto small = [](char x) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(x) | 0x20u);
    };
    return small(a) << 16 | small(b) << 8 | small(c);
  };
  static constexpr std::uint32_t KEYS[] = {
      key('j', 'a', 'n'), key('f', 'e', 'b'), key('m', 'a', 'r'), key('a', 'p', 'r'),
      key('m', 'a', 'y'), key('j', 'u', 'n'), key('j', 'u', 'l'), key('a', 'u', 'g'),
      key('s', 'e', 'p'), key('o', 'c', 't'), key('n', 'o', 'v'), key('d', 'e', 'c')};
  const std::uint32_t wanted = key(word[0], word[1], word[2]);
  for (std::size_t m = 0; m < std::size(KEYS); ++m)
    if (KEYS[m] == wanted) return static_cast<int>(m + 1);
  return 0;
}

// The two forms that packets hold, read at their fixed places where every
// field is in its range: the date conversion then gives these fields
// unchanged, and is spared. "dd Mmm yy  hh:mm:ss" and "Www dd Mmm yy
// hh:mm" (dd maybe " d"), nineteen characters each. False for any other
// text, which the conversion reads.
bool read_plain_form(const char* field, std::size_t length, char* out) noexcept {
  if (length != DATE2_LENGTH) return false;
  const char* day = nullptr;
  const char* rest = nullptr;  // "Mmm yy", then the time behind one or two blanks
  const char* seconds = "00";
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
  const char* time = rest + (day == field ? 8 : 7);
  if (rest[3] != ' ' || !is_digit(rest[4]) || !is_digit(rest[5]) || !is_digit(time[0]) ||
      !is_digit(time[1]) || time[2] != ':' || !is_digit(time[3]) || !is_digit(time[4]))
    return false;
  const int month = month_of(rest);
  const char day_tens = day[0] == ' ' ? '0' : day[0];
  const int day_number = (day_tens - '0') * 10 + (day[1] - '0');
  const bool this_century = rest[4] < '6' || (rest[4] == '6' && rest[5] <= '8');
  const int year = (this_century ? 2000 : 1900) + two_digits(rest + 4);
  if (month == 0 || day_number < 1 || day_number > days_in_month(year, month) ||
      two_digits(time) > 23 || two_digits(time + 3) > 59)
    return false;
  const char date[TYPE2_DATE3_LENGTH + 1] = {this_century ? '2' : '1',
                                             this_century ? '0' : '9',
                                             rest[4],
                                             rest[5],
                                             static_cast<char>('0' + month / 10),
                                             static_cast<char>('0' + month % 10),
                                             day_tens,
                                             day[1],
                                             time[0],
                                             time[1],
                                             time[3],
                                             time[4],
                                             seconds[0],
                                             seconds[1],
                                             '\0'};
  std::memcpy(out, date, sizeof date);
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

std::optional<PacketCalendar> pkt_type2_calendar(const char* field, std::size_t length) noexcept {
  char digits[DATE_BUF_SIZE];
  if (!pkt_type2_date3(field, length, digits)) return std::nullopt;
  return pkt_plain_date3_calendar(digits);
}
