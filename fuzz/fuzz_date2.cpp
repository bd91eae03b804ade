// Fuzz target: pkt_parse_date2, compared with its three patterns matched by
// hand, and checked against the other conversions.
#include <cstring>
#include <optional>

#include "fuzz_support.h"
#include "packet_dates.h"
#include "reference_calendar.h"
#include "reference_number.h"

namespace {

bool white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// The fields that all three tries fill.
struct Fields {
  std::int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
  std::string word;
};

// Where a pattern's conversions store their fields, in order: a number's
// member, none for a word (it goes to `word`) or for the second (read and
// never taken).
using Slot = std::int32_t Fields::*;

// Matches `text` against a pattern given as its pieces: 'd' a number, 's' a
// word, ' ' any run of white space, any other character itself. The number
// of fields read before the first mismatch.
int match(const char* text, const char* pattern, const Slot* slots, Fields& fields) {
  int count = 0;
  const char* p = text;
  for (const char* f = pattern; *f != '\0'; ++f) {
    if (*f == ' ') {
      while (white(*p)) ++p;
      continue;
    }
    if (*f != 'd' && *f != 's') {
      if (*p != *f) return count;
      ++p;
      continue;
    }
    while (white(*p)) ++p;
    if (*f == 's') {
      if (*p == '\0') return count;
      fields.word.clear();
      for (; *p != '\0' && !white(*p); ++p) fields.word += *p;
    } else {
      const char* q = (*p == '+' || *p == '-') ? p + 1 : p;
      if (!digit(*q)) return count;
      const auto value = static_cast<std::int32_t>(fuzz::reference_number(p));
      while (digit(*q)) ++q;
      p = q;
      if (slots[count] != nullptr) fields.*slots[count] = value;
    }
    ++count;
  }
  return count;
}

int month_of(const std::string& word) {
  static const char* const NAMES[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() < 3) return 0;
  std::string first = word.substr(0, 3);
  for (char& c : first)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int m = 0; m < 12; ++m)
    if (first == NAMES[m]) return m + 1;
  return 0;
}

// The seconds since 1970 of the date that the text reads as, whatever
// their range; none when no pattern is accepted.
std::optional<std::int64_t> reference_seconds(const char* text) {
  static constexpr Slot SECONDS_FORM[] = {&Fields::day,  nullptr,         &Fields::year,
                                          &Fields::hour, &Fields::minute, nullptr};
  static constexpr Slot NUMERIC_FORM[] = {&Fields::day,  &Fields::month,  &Fields::year,
                                          &Fields::hour, &Fields::minute, nullptr};
  Fields fields;
  bool accepted = match(text, "d s d d:d:d", SECONDS_FORM, fields) >= 5 ||
                  match(text, "d-d-d d:d:d", NUMERIC_FORM, fields) >= 5;
  if (!accepted && std::strlen(text) >= 5)
    accepted = match(text + 4, "d s d d:d", SECONDS_FORM, fields) >= 5;
  if (!accepted) return std::nullopt;
  std::int64_t month = fields.month;
  if (month == 0 && !fields.word.empty()) month = month_of(fields.word);
  // Two-digit years: 00 to 68 are this century, 69 to 99 the last.
  std::int64_t year = fields.year;
  if (year >= 0 && year <= 68)
    year += 2000;
  else if (year <= 1900)
    year += 1900;
  const std::int64_t hour = fields.hour > 23 ? 0 : fields.hour;
  return fuzz::seconds_of(year, month, fields.day, hour, fields.minute, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text_of(data, size);
  const std::optional<std::int64_t> seconds = reference_seconds(text.c_str());
  const bool in_range = seconds && *seconds >= 0 && *seconds <= fuzz::TIME_MAX;
  const PacketTime time = pkt_parse_date2(text.c_str());
  FUZZ_CHECK_EQUAL(static_cast<long long>(time),
                   in_range ? static_cast<long long>(*seconds) : -1LL);
  FUZZ_CHECK(time == -1 || (time >= 0 && time % 60 == 0));

  // The type 3 text is given for every date of a four-digit year, in the
  // time value's range or not.
  const char* digits = pkt_date2_to_date3(text.c_str());
  const std::optional<fuzz::Broken> broken =
      seconds ? std::optional<fuzz::Broken>(fuzz::broken_of(*seconds)) : std::nullopt;
  if (!broken || broken->year < 1 || broken->year > 9999) {
    FUZZ_CHECK(digits == nullptr);
    return 0;
  }
  FUZZ_CHECK(digits != nullptr);
  const std::string type3 = digits;
  FUZZ_CHECK_EQUAL(type3, fuzz::type3_text(*broken));
  if (!in_range) return 0;
  FUZZ_CHECK_EQUAL(pkt_parse_date3(type3.c_str()), time);
  // Both type 2 forms of the time read back as it: every year of the range
  // has a two-digit year of its own.
  FUZZ_CHECK_EQUAL(pkt_parse_date2(pkt_format_date2(time, 1)), time);
  FUZZ_CHECK_EQUAL(pkt_parse_date2(pkt_format_date2(time, 0)), time);
  return 0;
}
