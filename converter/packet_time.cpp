// The time that a type 2+ packet header names.
#include "packet_time.h"

namespace {

// 9999-12-31 23:59:59 UTC: every year up to it fits the header's word, and
// gmtime_r takes every value up to it.
constexpr std::time_t LATEST = 253402300799;

}  // namespace

bool read_source_date_epoch(const char* text, std::optional<std::time_t>* seconds) noexcept {
  seconds->reset();
  if (text == nullptr || *text == '\0') return true;
  std::time_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > LATEST) return false;
  }
  *seconds = value;
  return true;
}

PacketTime packet_time(std::optional<std::time_t> fixed) noexcept {
  const std::time_t seconds = fixed ? *fixed : std::time(nullptr);
  std::tm utc{};
  // Only a clock beyond any year that gmtime_r can show fails: the epoch
  // then stands in.
  if (gmtime_r(&seconds, &utc) == nullptr) return PacketTime{1970, 0, 1, 0, 0, 0};
  return PacketTime{
      static_cast<std::uint16_t>(utc.tm_year + 1900), static_cast<std::uint16_t>(utc.tm_mon),
      static_cast<std::uint16_t>(utc.tm_mday),        static_cast<std::uint16_t>(utc.tm_hour),
      static_cast<std::uint16_t>(utc.tm_min),         static_cast<std::uint16_t>(utc.tm_sec)};
}
