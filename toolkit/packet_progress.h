// How far a run has come through its packet: the message header in hand,
// by its number and offset, and the count of messages handed to the hooks.
// The loop and the readers keep it up to date; the hooks read it through
// their program's context, and the diagnostics name messages by it.
#pragma once

#include <cstdint>

#include "message_count.h"

struct PacketProgress {
  // The message header begun last: its number, from 1, with the damaged
  // ones that were skipped counted too, and the byte where it begins.
  std::int64_t message_number = 0;
  std::int64_t message_offset = 0;
  // The messages handed to on_message_start, the one in hand included:
  // the program's one count of messages, which pkt_process yields.
  std::int32_t messages_delivered = 0;

  // The reader begins a message header at `offset`.
  void begin_message(std::int64_t offset) noexcept {
    ++message_number;
    message_offset = offset;
  }
  // The loop hands a message to on_message_start.
  void deliver_message() noexcept { pkt_count_message(messages_delivered); }
};
