// The progress counts queued to be shown: one is shown after every message,
// and handing each to the stream on its own costs more than the message's
// own record. The count itself is the loop's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "decimal_text.h"

class ProgressCount {
 public:
  // Queues `count` in decimal and a CR, to be shown; false when the queue
  // is due to be shown, which `show` does.
  bool queue(std::uint64_t count) noexcept {
    queued_size_ += pkt_write_decimal(count, queued_ + queued_size_);
    queued_[queued_size_++] = '\r';
    return queued_size_ <= HAND_OVER_SIZE;
  }

  // Writes the queued counts to `stream`, in the order they were queued.
  void show(std::FILE* stream) noexcept {
    if (queued_size_ > 0) std::fwrite(queued_, 1, queued_size_, stream);
    queued_size_ = 0;
  }

  // The queue is due to be shown once it holds more than this many bytes:
  // 4 KiB less room for the longest count, its CR and 16 bytes more, so
  // that the counts reach the stream within each 4 KiB of its buffer, and
  // fall among the lines on standard error where each count handed over
  // alone would.
  static constexpr std::size_t HAND_OVER_SIZE = 4096 - (DECIMAL_DIGITS_MAX + 1) - 16;

 private:
  char queued_[HAND_OVER_SIZE + DECIMAL_DIGITS_MAX + 1] = {};
  std::size_t queued_size_ = 0;
};
