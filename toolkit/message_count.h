// The signed 32-bit message counts of the programs.
#pragma once

#include <cstdint>
#include <limits>

// Counts one more message. A packet of more than 2^31 messages (tens of
// GiB) holds the count at its largest value instead of overflowing it.
inline void pkt_count_message(std::int32_t& count) noexcept {
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}
