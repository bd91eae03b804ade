// Conversion between the type 3 and type 2 date texts and the time value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "packet_dates.h"

namespace {

// A heap copy of exactly the text and its NUL, so that the address
// sanitizer catches any read behind the end.
struct ExactText {
  explicit ExactText(const std::string& text) : bytes(new char[text.size() + 1]) {
    std::memcpy(bytes.get(), text.c_str(), text.size() + 1);
  }
  const char* get() const { return bytes.get(); }
  std::unique_ptr<char[]> bytes;
};

const std::string BLANKS(19, ' ');

// Day counts used below, from 1970-01-01 (a Thursday):
//   1990-01-01 is day 7305 (20 years, 5 of them leap years), a Monday;
//   1990-01-05 is day 7309, a Friday; 08:30 on it is 631528200;
//   2000-01-01 is day 10957 (30 years, 7 leap years), a Saturday;
//   2038-01-19 03:14:07 is 2147483647, the last value, on a Tuesday.

// --- type 3 to type 2 ----------------------------------------------------

struct Date3To2Case {
  std::string text;
  const char* weekday_form;
  const char* seconds_form;
};

const Date3To2Case DATE3_TO_DATE2_CASES[] = {
    {"19900105083000", "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:00"},
    {"19901224120000", "Mon 24 Dec 90 12:00", "24 Dec 90  12:00:00"},
    {"19900705083000", "Thu  5 Jul 90 08:30", "05 Jul 90  08:30:00"},  // no summer time
    {"19900115235959", "Mon 15 Jan 90 23:59", "15 Jan 90  23:59:59"},  // seconds dropped
    {"19901305083000", "Sat  5 Jan 91 08:30", "05 Jan 91  08:30:00"},  // month 13
    {"19900005083000", "Tue  5 Dec 89 08:30", "05 Dec 89  08:30:00"},  // month 0
    {"19900132083000", "Thu  1 Feb 90 08:30", "01 Feb 90  08:30:00"},  // day 32
    {"19900100083000", "Sun 31 Dec 89 08:30", "31 Dec 89  08:30:00"},  // day 0
    {"19900105243000", "Sat  6 Jan 90 00:30", "06 Jan 90  00:30:00"},  // hour 24
    {"19900105083075", "Fri  5 Jan 90 08:31", "05 Jan 90  08:31:15"},  // second 75
    {"19900105083000xyz", "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:00"},
    {"1990 1 5 830 0", "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:00"},  // blanks in places
    // Month -1 is November of the year before: 1989-11-05 is day 7248, a Sunday.
    {"1990-105083000", "Sun  5 Nov 89 08:30", "05 Nov 89  08:30:00"},
    {"19900105-13000", "Thu  4 Jan 90 23:30", "04 Jan 90  23:30:00"},  // hour -1
    {"20000229120000", "Tue 29 Feb 00 12:00", "29 Feb 00  12:00:00"},  // day 11016
    {"19700101000000", "Thu  1 Jan 70 00:00", "01 Jan 70  00:00:00"},
    {"20380119031407", "Tue 19 Jan 38 03:14", "19 Jan 38  03:14:07"},
    {"203801190314-2147483640", "Thu  1 Jan 70 00:00", "01 Jan 70  00:00:00"},
    // Short texts: the missing fields read as 0. Year 1990, month 0, day 0 is
    // 1989-11-30, day 7273, a Thursday.
    {"1990", "Thu 30 Nov 89 00:00", "30 Nov 89  00:00:00"},
    {"19900105", "Fri  5 Jan 90 00:00", "05 Jan 90  00:00:00"},
    {"1990010508", "Fri  5 Jan 90 08:00", "05 Jan 90  08:00:00"},
    // Outside the range of the time value, still shown.
    {"19691231235959", "Wed 31 Dec 69 23:59", "31 Dec 69  23:59:59"},
    {"20380119031408", "Tue 19 Jan 38 03:14", "19 Jan 38  03:14:08"},
    // 2040-01-01 is day 25567 (70 years, 17 leap years), a Sunday.
    {"20400101000000", "Sun  1 Jan 40 00:00", "01 Jan 40  00:00:00"},
    // 1900 and 2100 are no leap years; 1900-01-01 was a Monday, 2100-01-01 a
    // Friday, so 1 March, 59 days on, is a Thursday and a Monday.
    {"19000229000000", "Thu  1 Mar 00 00:00", "01 Mar 00  00:00:00"},
    {"21000229000000", "Mon  1 Mar 00 00:00", "01 Mar 00  00:00:00"},
    // The first and the last day of four-digit years: 0001-01-01 is 719162
    // days before 1970 (a Monday), 9999-12-31 is 3652058 days after it (a Friday).
    {"00010101000000", "Mon  1 Jan 01 00:00", "01 Jan 01  00:00:00"},
    {"99991231235959", "Fri 31 Dec 99 23:59", "31 Dec 99  23:59:59"},
    // Years beyond 1 to 9999 give blanks.
    {"99991231235960", BLANKS.c_str(), BLANKS.c_str()},
    {"00010100000000", BLANKS.c_str(), BLANKS.c_str()},
    {"99999999999999", BLANKS.c_str(), BLANKS.c_str()},
    {"", BLANKS.c_str(), BLANKS.c_str()},
    {"abcdefghijklmn", BLANKS.c_str(), BLANKS.c_str()},
};

TEST(Date3ToDate2, GivesBothForms) {
  for (const Date3To2Case& c : DATE3_TO_DATE2_CASES) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const ExactText text(c.text);
    EXPECT_STREQ(pkt_date3_to_date2(text.get(), 1), c.weekday_form);
    EXPECT_STREQ(pkt_date3_to_date2(text.get(), -2), c.weekday_form);  // any nonzero flag
    EXPECT_STREQ(pkt_date3_to_date2(text.get(), 0), c.seconds_form);
  }
}

// Texts at the edges of plain dates, 14 digits with every field in its
// range, and just beyond them, where the fields carry.
//   1990-05-01 is 120 days after 1990-01-01 (a Monday), a Tuesday;
//   2023-01-01 is a Sunday, so 1 March, 59 days on, is a Wednesday;
//   2024-01-01 is a Monday, so 29 February, 59 days on, is a Thursday;
//   2100-02-28, 58 days after a Friday, is a Sunday.
const Date3To2Case PLAIN_DATE_EDGE_CASES[] = {
    {"19900430083000", "Mon 30 Apr 90 08:30", "30 Apr 90  08:30:00"},
    {"19900431083000", "Tue  1 May 90 08:30", "01 May 90  08:30:00"},  // day 31 of April
    {"20240229120000", "Thu 29 Feb 24 12:00", "29 Feb 24  12:00:00"},
    {"20240230120000", "Fri  1 Mar 24 12:00", "01 Mar 24  12:00:00"},
    {"20000230120000", "Wed  1 Mar 00 12:00", "01 Mar 00  12:00:00"},
    {"20230228120000", "Tue 28 Feb 23 12:00", "28 Feb 23  12:00:00"},
    {"20230229120000", "Wed  1 Mar 23 12:00", "01 Mar 23  12:00:00"},
    {"21000228000000", "Sun 28 Feb 00 00:00", "28 Feb 00  00:00:00"},
    {"19901201083000", "Sat  1 Dec 90 08:30", "01 Dec 90  08:30:00"},
    {"19900105083060", "Fri  5 Jan 90 08:31", "05 Jan 90  08:31:00"},  // second 60
    {"19900105086000", "Fri  5 Jan 90 09:00", "05 Jan 90  09:00:00"},  // minute 60
    {"19991231235960", "Sat  1 Jan 00 00:00", "01 Jan 00  00:00:00"},
    // Year 0 is not shown, its last second carried into year 1 is.
    {"00001231235959", BLANKS.c_str(), BLANKS.c_str()},
    {"00001231235960", "Mon  1 Jan 01 00:00", "01 Jan 01  00:00:00"},
    // The second takes the digits from the 13th character on, as many as
    // there are: 599 seconds are 9 minutes 59.
    {"1990010508305x", "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:05"},
    {"1990010508305", "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:05"},
    {"199001050830599", "Fri  5 Jan 90 08:39", "05 Jan 90  08:39:59"},
    {"19900105083000 5", "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:00"},
    {"1990010508x000", "Fri  5 Jan 90 08:00", "05 Jan 90  08:00:00"},  // a minute of no digits
    {"1990010508/900", "Fri  5 Jan 90 08:00", "05 Jan 90  08:00:00"},  // and one below "0"
    {"19900105083000x", "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:00"},
    // The characters next to the digits, and ones with the top bit set, in
    // each half of the 14 (YYYYMMDD, DDhhmmss): a month of ":0" is 0, a
    // minute of "3:" is 3, an hour of 0xB9 and "3" and a second of 0xB0 and
    // "0" have no digits, and a year of "/990" none either, so year 0.
    {"1990:005083000", "Tue  5 Dec 89 08:30", "05 Dec 89  08:30:00"},
    {"19900105083:00", "Fri  5 Jan 90 08:03", "05 Jan 90  08:03:00"},
    {"19900105\xB9"
     "33000",
     "Fri  5 Jan 90 00:30", "05 Jan 90  00:30:00"},
    {"199001050830\xB0"
     "0",
     "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:00"},
    {"/9900105083000", BLANKS.c_str(), BLANKS.c_str()},
};

TEST(Date3ToDate2, PlainDatesAndTheirEdges) {
  for (const Date3To2Case& c : PLAIN_DATE_EDGE_CASES) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const ExactText text(c.text);
    EXPECT_STREQ(pkt_date3_to_date2(text.get(), 1), c.weekday_form);
    EXPECT_STREQ(pkt_date3_to_date2(text.get(), 0), c.seconds_form);
  }
}

// The characters written at a place from a text of a known length: exactly
// DATE2_LENGTH of them, nothing behind, as pkt_date3_to_date2 gives them.
std::string written_at_a_place(const ExactText& text, std::size_t length, std::int16_t form) {
  std::string out(DATE2_LENGTH + 4, '#');
  pkt_date3_to_date2_at(text.get(), length, form, out.data());
  EXPECT_EQ(out.substr(DATE2_LENGTH), "####") << "written behind the date";
  return out.substr(0, DATE2_LENGTH);
}

TEST(Date3ToDate2, WrittenAtAPlaceFromATextOfKnownLength) {
  const auto check = [](const Date3To2Case& c) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const ExactText text(c.text);
    EXPECT_EQ(written_at_a_place(text, c.text.size(), 1), c.weekday_form);
    EXPECT_EQ(written_at_a_place(text, c.text.size(), 0), c.seconds_form);
  };
  for (const Date3To2Case& c : DATE3_TO_DATE2_CASES) check(c);
  for (const Date3To2Case& c : PLAIN_DATE_EDGE_CASES) check(c);
  std::string out(DATE2_LENGTH, '#');
  pkt_date3_to_date2_at(nullptr, 0, 1, out.data());
  EXPECT_EQ(out, BLANKS);
}

// What the checked conversion tells of the date it wrote: the plain path
// and the carrying one alike, and the text is that of the unchecked one.
TEST(Date3ToDate2, CheckedTellsTheYearWrittenAndWhetherAFieldCarried) {
  struct Case {
    std::string text;
    std::int32_t year;
    bool carried;
    bool has_digits;
  };
  const Case cases[] = {
      {"19900105083000", 1990, false, true},  // plain
      {"20690101000000", 2069, false, true},
      {"199001050830", 1990, false, true},     // short: the fields it lacks are 0, in range
      {"19900105083000 ", 1990, false, true},  // a blank behind the second reads as nothing
      {"20371231235960", 2038, true, true},
      {"19901305083000", 1991, true, true},
      {"1990", 1989, true, true},          // month and day 0 borrow
      {"99991231235960", 0, true, true},   // carried beyond 9999: blanks
      {"00000101000000", 0, false, true},  // year 0: blanks, nothing carried
      {"", 0, true, false},                // no digits: month and day 0 borrow
      {"no date", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const ExactText text(c.text);
    std::string checked(DATE2_LENGTH, '#');
    const Date2Written written =
        pkt_date3_to_date2_checked_at(text.get(), c.text.size(), 1, checked.data());
    EXPECT_EQ(written.year, c.year);
    EXPECT_EQ(written.carried, c.carried);
    EXPECT_EQ(written.has_digits, c.has_digits);
    EXPECT_EQ(checked, written_at_a_place(text, c.text.size(), 1));
  }
  std::string out(DATE2_LENGTH, '#');
  const Date2Written none = pkt_date3_to_date2_checked_at(nullptr, 0, 1, out.data());
  EXPECT_EQ(none.year, 0);
  EXPECT_FALSE(none.has_digits);
  EXPECT_EQ(out, BLANKS);
}

// The weekdays and month lengths that plain dates look up, around the years
// they are looked up for and in them, against the carrying path: a 15th
// digit, a third one of the second (000 is still 0), sends the same date
// there.
TEST(Date3ToDate2, PlainDatesAsTheCarryingPathGivesThem) {
  constexpr int LAST_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const auto digits = [](int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
  };
  for (const int year : {1, 1583, 1898, 1899, 1900, 1901, 1904, 1970, 1999, 2000, 2024, 2038, 2098,
                         2099, 2100, 2101, 2400, 9999}) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int month = 1; month <= 12; ++month) {
      const int last = LAST_DAYS[month - 1] + (month == 2 && leap ? 1 : 0);
      for (const int day : {1, 15, last, last + 1}) {
        const std::string plain = digits(year, 4) + digits(month, 2) + digits(day, 2) + "235900";
        SCOPED_TRACE("text \"" + plain + "\"");
        for (const std::int16_t form : {std::int16_t{1}, std::int16_t{0}}) {
          const std::string carried = pkt_date3_to_date2((plain + "0").c_str(), form);
          EXPECT_EQ(written_at_a_place(ExactText(plain), plain.size(), form), carried);
          EXPECT_EQ(std::string(pkt_date3_to_date2(ExactText(plain).get(), form)), carried);
        }
      }
    }
  }
}

TEST(Date3ToDate2, NoTextGivesBlanks) {
  EXPECT_STREQ(pkt_date3_to_date2(nullptr, 1), BLANKS.c_str());
}

// The converter copies exactly DATE2_LENGTH characters into its record: every
// text, a date or not, in range or not, gives that many in either form.
TEST(Date3ToDate2, EveryTextGivesTheSameLength) {
  const char* const samples[] = {"19900105083000",
                                 "99991231235959",
                                 "00000101000000",
                                 "20380119031408",
                                 "21060207062816",
                                 "19700101000000",
                                 "1990010508300",
                                 "199001050830001",
                                 "19901305083000",
                                 "1990 105083000",
                                 "x",
                                 "",
                                 "-1990010508300",
                                 "+1990010508300",
                                 "19900229000000",
                                 "20000229000000",
                                 "19900105246000",
                                 "1990010508300x"};
  for (const char* text : samples) {
    for (const std::int16_t form : {std::int16_t{0}, std::int16_t{1}}) {
      EXPECT_EQ(std::strlen(pkt_date3_to_date2(text, form)), std::size_t{DATE2_LENGTH})
          << text << " form " << form;
    }
  }
}

TEST(Date3ToDate2, ResultLivesInTheFormatBuffer) {
  const char* converted = pkt_date3_to_date2("19900105083000", 1);
  const char* formatted = pkt_format_date2(0, 1);
  EXPECT_EQ(converted, formatted);
  EXPECT_STREQ(converted, "Thu  1 Jan 70 00:00");
  // Blanks, too, are written into that buffer.
  EXPECT_EQ(pkt_date3_to_date2("", 1), formatted);
}

// --- type 3 parse --------------------------------------------------------

struct ParseCase {
  std::string text;
  PacketTime time;
};

const ParseCase PARSE_DATE3_CASES[] = {
    {"19700101000000", 0},
    {"19700101000001", 1},
    {"19900105083000", 631528200},
    {"20380119031407", 2147483647},
    {"20380119031408", -1},
    {"19691231235959", -1},
    {"19691301000000", 0},        // month 13 of 1969
    {"19691232000000", 0},        // day 32 of December 1969
    {"19700101240000", 86400},    // hour 24
    {"19700101000075", 75},       // second 75
    {"19700101009999", 6039},     // minute 99, second 99
    {"197002-1000000", 2505600},  // day -1 of February is 30 January, day 29
    {"1970\t101000005", 5},       // a tab before a digit is skipped
    {"197001010000"
     "2147483647",
     2147483647},  // the second has no width
    {"197001010000"
     "2147483648",
     -1},  // wraps to -2^31
    {"197001010000"
     "4294967296",
     0},  // wraps to 0
    {"197001010000"
     "99999999999999999999",
     1661992959},  // 10^20 - 1 modulo 2^32
    {"203801190314-2147483640", 0},
    {"203801190314-2147483641", -1},
    {"1990", 628387200},  // 1989-11-30, day 7273
    {"19700102", 86400},
    {"197001020", 86400},
    {"1970010", -1},  // day 0 of January 1970
    {"19700", -1},    // month 0 of 1970
    {"19", -1},
    {"", -1},
    {"abc", -1},
    {"--------------", -1},
};

TEST(ParseDate3, GivesTheTimeValue) {
  for (const ParseCase& c : PARSE_DATE3_CASES) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(pkt_parse_date3(ExactText(c.text).get()), c.time);
  }
}

TEST(ParseDate3, NoTextIsNoDate) { EXPECT_EQ(pkt_parse_date3(nullptr), -1); }

// The calendar date of a type 3 text, as the listing's and ISO 8601's
// texts show it: its fields carried as the conversion carries them, the
// years 1 to 9999 all dates, whatever the time value can hold.
TEST(Date3Calendar, CarriesItsFieldsWhateverTheTimeValueHolds) {
  const struct {
    const char* text;
    const char* listed;  // "none" where it reads as no date
  } cases[] = {
      {"19900105083000", "1990/01/05 08:30:00"},
      {"19901305083000", "1991/01/05 08:30:00"},   // month 13
      {"19900100083000", "1989/12/31 08:30:00"},   // day 0
      {"19900105083075", "1990/01/05 08:31:15"},   // second 75
      {"19691231235959", "1969/12/31 23:59:59"},   // before the time value
      {"20400229235959", "2040/02/29 23:59:59"},   // after it
      {"20230229120000", "2023/03/01 12:00:00"},   // a day the month lacks
      {"21000229120000", "2100/03/01 12:00:00"},   // no leap day in 2100
      {"20000229120000", "2000/02/29 12:00:00"},   // but in 2000
      {"1990010508300", "1990/01/05 08:30:00"},    // 13 characters
      {"199001050830000", "1990/01/05 08:30:00"},  // 15, a second 00
      {"00010101000000", "0001/01/01 00:00:00"},
      {"99991231235960", "none"},       // carried into the year 10000
      {"1990", "1989/11/30 00:00:00"},  // no month and day: both 0 borrow
      {"abc", "none"},
      {"", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PacketCalendar> calendar = pkt_date3_calendar(ExactText(c.text).get());
    std::string listed = "none";
    if (calendar) {
      char text[CALENDAR_TEXT_LENGTH];
      pkt_write_calendar(*calendar, '/', ' ', text);
      listed.assign(text, sizeof text);
    }
    EXPECT_EQ(listed, c.listed);
  }
  EXPECT_EQ(pkt_date3_calendar(nullptr), std::nullopt);
  char iso[CALENDAR_TEXT_LENGTH];
  pkt_write_calendar(PacketCalendar{1990, 1, 5, 8, 30, 0}, '-', 'T', iso);
  EXPECT_EQ(std::string(iso, sizeof iso), "1990-01-05T08:30:00");
}

// --- type 2 parse --------------------------------------------------------

struct Date2To3Case {
  std::string text;
  const char* date3;  // nullptr for none
};

const Date2To3Case DATE2_TO_DATE3_CASES[] = {
    {"05 Jan 90  08:30:00", "19900105083000"},
    {"05 Jan 90  08:30:45", "19900105083000"},  // the seconds are not taken
    {"Fri  5 Jan 90 08:30", "19900105083000"},  // weekday form
    {"Mon 24 Dec 90 12:00", "19901224120000"},
    {"05-01-90 08:30:00", "19900105083000"},  // numeric form
    {"05-01-90 08:30", "19900105083000"},
    {"05 JANUARY 90 08:30", "19900105083000"},
    {"05 jAn 90 08:30", "19900105083000"},
    {"24 dec 90 12:00:59", "19901224120000"},
    {"05 Janxxxxxxxxxxxxxxxxxxxxxxxxxx 90 08:30", "19900105083000"},  // long word
    {"05 Ja 90 08:30", "19891205083000"},                             // no month: December before
    {"05 Xyz 90 08:30", "19891205083000"},
    {"05 Jan 1990 08:30", "19900105083000"},
    {"05 Jan 0090 08:30", "19900105083000"},
    {"05 Jan 90 25:30:00", "19900105003000"},  // hour above 23 becomes 0
    {"05 Jan 90 24:00", "19900105000000"},
    {"05 Jan 90 -1:30", "19900104233000"},  // a negative hour borrows
    {"05 Jan 90 08:75", "19900105091500"},
    {"00 Jan 90 08:30", "19891231083000"},
    {"32 Jan 90 08:30", "19900201083000"},
    {"05-13-89 08:30", "19900105083000"},     // month 13
    {"7306 Jan 70 00:00", "19900101000000"},  // day index 7305
    {"-7304 Jan 90 00:00", "19700101000000"},
    {"4294967301 Jan 90 08:30", "19900105083000"},  // the day wraps to 5
    {"05\tJan\n90\r08:30", "19900105083000"},       // any white space between fields
    {"  05 Jan 90 08:30", "19900105083000"},
    {"05 Jan 90 08: 30", "19900105083000"},
    {"05 Jan 90 08:+30", "19900105083000"},
    {"05 Jan 90 08:30:xx", "19900105083000"},
    {"01 Jan 70 00:00", "19700101000000"},  // time value 0 is a date
    {"01 Jan 1970 00:00", "19700101000000"},
    {"19 Jan 138 03:14", "20380119031400"},
    {"19 Jan 2038 03:14:59", "20380119031400"},
    // Two-digit years: 00 to 68 are 2000 to 2068, 69 to 99 are 1969 to 1999.
    {"05 Jan 00 08:30", "20000105083000"},
    {"Sun 20 Dec 26 10:15", "20261220101500"},
    {"31 Dec 68 23:59", "20681231235900"},
    {"05 Jan 69 08:30", "19690105083000"},
    {"01 Jan 99 00:00", "19990101000000"},
    {"05 Jan -1 08:30", "18990105083000"},  // below 0: years since 1900 again
    // Dates outside the time value's range, given while their year has four
    // digits at most.
    {"19 Jan 2038 03:15", "20380119031500"},  // behind the last value
    {"01 Jan 40 00:00", "20400101000000"},
    {"31 Dec 69 24:00", "19691231000000"},  // the hour does not carry
    {"31 Dec 1969 23:59", "19691231235900"},
    {"01 Jan 1900 00:00", "38000101000000"},  // 1900 years after 1900
    {"01 Jan 1901 00:00", "19010101000000"},
    {"31 Dec 9999 23:59", "99991231235900"},
    {"32 Dec 9999 00:00", nullptr},            // carried into year 10000
    {"01 Jan -1899 00:00", "00010101000000"},  // year 1
    {"00 Jan -1899 00:00", nullptr},           // borrowed from year 0
    {"01 Jan 2147483647 00:00", nullptr},
    {"Friday 5 Jan 90 08:30", nullptr},  // exactly four characters skipped
    // Each form cut before its minute.
    {"05 Jan 90", nullptr},
    {"05 Jan 90 08", nullptr},
    {"05 Jan 90 08:", nullptr},
    {"05 Jan 90 08 :30", nullptr},  // no blank before a ":"
    {"05-01-90 08", nullptr},
    {"05-01-90", nullptr},
    {"Fri  5 Jan 90", nullptr},
    {"Fri  5 Jan 90 08", nullptr},
    {"Fri", nullptr},
    {"Frid", nullptr},
    {"Fri ", nullptr},
    {"", nullptr},
    {"   ", nullptr},
    {"- Jan 90 08:30", nullptr},  // a sign without digits
};

TEST(Date2ToDate3, ReadsTheThreePatterns) {
  for (const Date2To3Case& c : DATE2_TO_DATE3_CASES) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const char* date3 = pkt_date2_to_date3(ExactText(c.text).get());
    if (c.date3 == nullptr) {
      EXPECT_EQ(date3, nullptr) << date3;
    } else {
      ASSERT_NE(date3, nullptr);
      EXPECT_STREQ(date3, c.date3);
    }
  }
}

// The three tries share their fields: what a failed try read stays unless
// a later one reads it again.
const Date2To3Case LEFT_OVER_CASES[] = {
    // The first try reads 3 fields, the second 2 of them with the month
    // number 2, the third the rest from "5 Jan": the month number wins.
    {"1-2 5 Jan 90 08:30", "19900205083000"},
    // The second try reads month 0; the word "-00-90" that the first left
    // names no month, so month 0 carries into December.
    {"05-00-90 08:30", "19891205083000"},
    // Without a month number the word of the third try counts.
    {"1 2 5 Jan 90 08:30", "19900105083000"},
};

TEST(Date2ToDate3, TriesShareTheirFields) {
  for (const Date2To3Case& c : LEFT_OVER_CASES) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const char* date3 = pkt_date2_to_date3(ExactText(c.text).get());
    ASSERT_NE(date3, nullptr);
    EXPECT_STREQ(date3, c.date3);
  }
}

TEST(ParseDate2, GivesTheTimeValue) {
  EXPECT_EQ(pkt_parse_date2("05 Jan 90  08:30:00"), 631528200);
  EXPECT_EQ(pkt_parse_date2("Fri  5 Jan 90 08:30"), 631528200);
  EXPECT_EQ(pkt_parse_date2("01 Jan 70 00:00"), 0);
  EXPECT_EQ(pkt_parse_date2("05 Jan 00 08:30"), 947061000);
  EXPECT_EQ(pkt_parse_date2("Sun 20 Dec 26 10:15"), 1797761700);
  EXPECT_EQ(pkt_parse_date2("19 Jan 38 03:14"), 2147483640);
  // Outside the range there is no time value, though there is a date.
  EXPECT_EQ(pkt_parse_date2("19 Jan 38 03:15"), -1);
  EXPECT_EQ(pkt_parse_date2("01 Jan 40 00:00"), -1);
  EXPECT_EQ(pkt_parse_date2("05 Jan 69 08:30"), -1);
  EXPECT_EQ(pkt_parse_date2("Friday 5 Jan 90 08:30"), -1);
  EXPECT_EQ(pkt_parse_date2(nullptr), -1);
  EXPECT_EQ(pkt_date2_to_date3(nullptr), nullptr);
}

// --- formats -------------------------------------------------------------

struct FormatCase {
  PacketTime time;
  const char* weekday_form;
  const char* seconds_form;
  const char* date3;
};

const FormatCase FORMAT_CASES[] = {
    {0, "Thu  1 Jan 70 00:00", "01 Jan 70  00:00:00", "19700101000000"},
    {631528200, "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:00", "19900105083000"},
    {631528259, "Fri  5 Jan 90 08:30", "05 Jan 90  08:30:59", "19900105083059"},
    {946684799, "Fri 31 Dec 99 23:59", "31 Dec 99  23:59:59", "19991231235959"},
    {951825600, "Tue 29 Feb 00 12:00", "29 Feb 00  12:00:00", "20000229120000"},
    {2147483647, "Tue 19 Jan 38 03:14", "19 Jan 38  03:14:07", "20380119031407"},
    // Values below 0 are dates before 1970: -2^31 is day -24856 and 74752
    // seconds, 1901-12-13 20:45:52, a Friday.
    {-1, "Wed 31 Dec 69 23:59", "31 Dec 69  23:59:59", "19691231235959"},
    {std::numeric_limits<PacketTime>::min(), "Fri 13 Dec 01 20:45", "13 Dec 01  20:45:52",
     "19011213204552"},
};

TEST(FormatDate, WritesAllThreeForms) {
  for (const FormatCase& c : FORMAT_CASES) {
    SCOPED_TRACE("time " + std::to_string(c.time));
    EXPECT_STREQ(pkt_format_date2(c.time, 1), c.weekday_form);
    EXPECT_STREQ(pkt_format_date2(c.time, 0), c.seconds_form);
    EXPECT_STREQ(pkt_format_date3(c.time), c.date3);
  }
}

TEST(FormatDate, EachFormatKeepsOneBuffer) {
  const char* date2 = pkt_format_date2(0, 1);
  const char* date3 = pkt_format_date3(0);
  EXPECT_NE(date2, date3);
  EXPECT_EQ(pkt_format_date2(631528200, 0), date2);  // overwritten in place
  EXPECT_STREQ(date2, "05 Jan 90  08:30:00");
  EXPECT_STREQ(date3, "19700101000000");  // the other buffer stays
  EXPECT_EQ(pkt_date2_to_date3("05 Jan 90 08:30"), date3);
  EXPECT_EQ(std::strlen(date2), 19u);
}

TEST(FormatDate, TextsGoBackToTheirTime) {
  // Every 7 hours and 13 seconds over the whole range: each year of it has
  // a two-digit year of its own, 70 to 99 and then 00 to 38.
  for (std::int64_t t = 0; t <= std::numeric_limits<PacketTime>::max(); t += 7 * 3600 + 13) {
    const auto time = static_cast<PacketTime>(t);
    ASSERT_EQ(pkt_parse_date3(pkt_format_date3(time)), time);
    ASSERT_EQ(pkt_parse_date2(pkt_format_date2(time, 1)), time - time % 60) << time;
    ASSERT_EQ(pkt_parse_date2(pkt_format_date2(time, 0)), time - time % 60) << time;
  }
}

TEST(MonthNames, AreTheTwelveAbbreviations) {
  const char* expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (std::size_t m = 0; m < MONTH_NAMES.size(); ++m) EXPECT_STREQ(MONTH_NAMES[m], expected[m]);
}

}  // namespace
