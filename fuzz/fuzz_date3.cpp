// Fuzz target: pkt_parse_date3, pkt_date3_to_date2 in both forms (also
// written at a place from a text of known length) and pkt_date3_calendar,
// compared with the fields taken from their places and carried by hand, and the conversions
// checked to agree with one another.
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "packet_dates.h"
#include "reference_calendar.h"
#include "reference_number.h"

namespace {

// Where the fields of a type 3 date text stand: YYYYMMDDhhmm at fixed
// places, and the seconds from the 13th character to the end of the text.
struct Place {
  std::size_t offset;
  std::size_t width;
};
constexpr Place FIELD_PLACES[6] = {{0, 4}, {4, 2},  {6, 2},
                                   {8, 2}, {10, 2}, {12, std::string::npos}};

// The seconds of a type 3 text: each field is the number rule applied to the
// characters at its place alone (none where the text is shorter), taken as
// a signed 32-bit number, and carried as the calendar carries it.
std::int64_t reference_seconds(const std::string& text) {
  std::int64_t fields[6] = {};
  for (std::size_t i = 0; i < 6; ++i) {
    const Place place = FIELD_PLACES[i];
    const std::string characters =
        place.offset < text.size() ? text.substr(place.offset, place.width) : std::string();
    fields[i] = static_cast<std::int32_t>(fuzz::reference_number(characters.c_str()));
  }
  return fuzz::seconds_of(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text_of(data, size);
  const std::int64_t seconds = reference_seconds(text);
  const bool in_range = seconds >= 0 && seconds <= fuzz::TIME_MAX;

  const PacketTime time = pkt_parse_date3(text.c_str());
  FUZZ_CHECK_EQUAL(static_cast<long long>(time), in_range ? seconds : -1LL);

  // The type 2 texts: of the date as carried, when its year has at most four
  // digits (also outside the range of the time value); else 19 blanks.
  const fuzz::Broken broken = fuzz::broken_of(seconds);
  const bool shown = broken.year >= 1 && broken.year <= 9999;
  for (const std::int16_t weekday_form : {std::int16_t{1}, std::int16_t{0}, std::int16_t{-2}}) {
    const std::string converted = pkt_date3_to_date2(text.c_str(), weekday_form);
    FUZZ_CHECK_EQUAL(converted.size(), std::size_t{19});
    FUZZ_CHECK_EQUAL(converted,
                     shown ? fuzz::type2_text(broken, weekday_form != 0) : std::string(19, ' '));
    if (time != -1) FUZZ_CHECK_EQUAL(converted, std::string(pkt_format_date2(time, weekday_form)));
    // Written at a place from a copy of exactly the text's bytes and NUL:
    // the same characters, nothing behind them.
    const std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::memcpy(exact.get(), text.c_str(), text.size() + 1);
    std::string at_a_place(20, '#');
    pkt_date3_to_date2_at(exact.get(), text.size(), weekday_form, at_a_place.data());
    FUZZ_CHECK_EQUAL(at_a_place, converted + "#");
  }

  // The calendar of the date as carried, from a text of exactly its bytes:
  // the years 1 to 9999 all dates, whatever the time value can hold.
  {
    const std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::memcpy(exact.get(), text.c_str(), text.size() + 1);
    const std::optional<PacketCalendar> calendar = pkt_date3_calendar(exact.get());
    FUZZ_CHECK(calendar.has_value() == shown);
    if (calendar && shown) {
      FUZZ_CHECK_EQUAL(static_cast<std::int64_t>(calendar->year), broken.year);
      FUZZ_CHECK_EQUAL(static_cast<int>(calendar->month), broken.month);
      FUZZ_CHECK_EQUAL(static_cast<int>(calendar->day), broken.day);
      FUZZ_CHECK_EQUAL(static_cast<int>(calendar->hour), broken.hour);
      FUZZ_CHECK_EQUAL(static_cast<int>(calendar->minute), broken.minute);
      FUZZ_CHECK_EQUAL(static_cast<int>(calendar->second), broken.second);
    }
  }

  if (time != -1) {
    // Back and forth: the 14 digits of the time read as the same time.
    const std::string digits = pkt_format_date3(time);
    FUZZ_CHECK_EQUAL(digits, fuzz::type3_text(broken));
    FUZZ_CHECK_EQUAL(pkt_parse_date3(digits.c_str()), time);
    // A type 2 text keeps no seconds; its two-digit year reads as 1970 to
    // 1999 or as 2000 to 2038, whichever lies in the range.
    const PacketTime minute = time - time % 60;
    FUZZ_CHECK_EQUAL(pkt_parse_date2(pkt_format_date2(time, 1)), minute);
    FUZZ_CHECK_EQUAL(pkt_parse_date2(pkt_format_date2(time, 0)), minute);
  }
  return 0;
}
