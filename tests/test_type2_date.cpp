// The date field of a packed message as a type 3 date text: what the date
// conversion gives, with the seconds of the seconds form, for the plain
// forms read at their places as for every other text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "packet_dates.h"
#include "type2_date.h"

namespace {

// The conversion's text with the seconds put in, or "none".
std::string wanted(const std::string& field, const char* seconds) {
  const char* digits = pkt_date2_to_date3(field.c_str());
  if (digits == nullptr) return "none";
  std::string text = digits;
  if (seconds != nullptr) text.replace(12, 2, seconds);
  return text;
}

std::string got(const std::string& field) {
  char out[DATE_BUF_SIZE] = {};
  return pkt_type2_date3(field.c_str(), field.size(), out) ? std::string(out) : "none";
}

// Every day of each month (and days past its end) in years that end and
// begin the two centuries, at the ends of the clock, in both forms.
TEST(Type2Date, PlainFormsAsTheConversionReadsThem) {
  for (const int year : {0, 1, 4, 68, 69, 70, 99}) {
    for (int month = 0; month < 12; ++month) {
      for (int day = 0; day <= 32; ++day) {
        for (const auto& [hour, minute, second] :
             {std::tuple{0, 0, 0}, std::tuple{23, 59, 59}, std::tuple{24, 0, 0},
              std::tuple{12, 60, 7}, std::tuple{9, 5, 61}}) {
          char seconds_form[32];
          std::snprintf(seconds_form, sizeof seconds_form, "%02d %s %02d  %02d:%02d:%02d", day,
                        MONTH_NAMES[static_cast<std::size_t>(month)], year, hour, minute, second);
          char seconds[3];
          std::snprintf(seconds, sizeof seconds, "%02d", second);
          SCOPED_TRACE(seconds_form);
          EXPECT_EQ(got(seconds_form), wanted(seconds_form, second <= 59 ? seconds : nullptr));
          char weekday_form[32];
          std::snprintf(weekday_form, sizeof weekday_form, "Mon %2d %s %02d %02d:%02d", day,
                        MONTH_NAMES[static_cast<std::size_t>(month)], year, hour, minute);
          SCOPED_TRACE(weekday_form);
          EXPECT_EQ(got(weekday_form), wanted(weekday_form, nullptr));
        }
      }
    }
  }
}

TEST(Type2Date, OtherTexts) {
  const struct {
    const char* field;
    const char* date;
  } cases[] = {
      {"05 JAN 27  09:20:30", "20270105092030"},   // any letter case
      {"5 Jan 27 09:20:30", "20270105092030"},     // blanks as the conversion takes them
      {"05-01-27 09:20:30", "20270105092030"},     // the numeric form
      {"05 Jan 27  09:20:30 ", "20270105092030"},  // a blank behind it
      {"05 Jan 27  09:20:3x", "20270105092000"},   // no seconds
      {"05 Jan 27  09:20", "20270105092000"},
      {"Tue  5 Jan 27 09:20", "20270105092000"},
      {"Tue  5 Jux 27 09:20", "20261205092000"},  // month 0: December before
      {"05 Jan 2027 09:20:30", "20270105092030"},
      {"31 Feb 27  09:20:30", "20270303092030"},  // rolled over as the conversion rolls it
      {"Yesterday", "none"},
      {"", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(got(c.field), c.date);
    // The calendar date is the one the text of 14 digits gives.
    const std::string field = c.field;
    const std::optional<PacketCalendar> calendar = pkt_type2_calendar(field.c_str(), field.size());
    std::string digits = "none";
    if (calendar) {
      char text[CALENDAR_TEXT_LENGTH];
      pkt_write_calendar(*calendar, '-', '-', text);
      digits.clear();
      for (const char ch : std::string(text, sizeof text))
        if (ch >= '0' && ch <= '9') digits += ch;
    }
    EXPECT_EQ(digits, c.date);
  }
}

}  // namespace
