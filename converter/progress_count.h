// The progress count's digits and the counts queued to be shown: a count
// is shown after every message, and writing the number anew each time, or
// handing it to the stream a character at a time, costs more than the
// message's own record. The count itself is the loop's; the digits follow
// it, raised in place where it is one more than the count shown before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "decimal_text.h"

class ProgressCount {
 public:
  // Queues `count`, with its CR, to be shown; false when the queue is due
  // to be shown, which `show` does. Its bytes are copied as one piece of
  // COPY_SIZE bytes, what lies behind them is written over by the next
  // count.
  bool queue(std::int32_t count) noexcept {
    if (count != shown_) {
      if (count - 1 == shown_)
        raise();
      else
        write_anew(count);
      shown_ = count;
    }
    const std::size_t size = SIZE - first_;
    if (size <= COPY_SIZE) {
      std::memcpy(queued_ + queued_size_, text_ + first_, COPY_SIZE);
    } else {
      std::memcpy(queued_ + queued_size_, text_ + first_, size);
    }
    queued_size_ += size;
    return queued_size_ <= QUEUE_SIZE - QUEUE_ROOM;
  }

  // Writes the queued counts to `stream`, in the order they were queued.
  void show(std::FILE* stream) noexcept {
    if (queued_size_ > 0) std::fwrite(queued_, 1, queued_size_, stream);
    queued_size_ = 0;
  }

 private:
  // The digits raised by one.
  void raise() noexcept {
    // Mostly only the last digit goes up.
    if (char& last = text_[SIZE - 2]; first_ < SIZE - 1 && last != '9') {
      ++last;
      return;
    }
    for (std::size_t at = SIZE - 1;;) {
      if (at == first_) {
        text_[--first_] = '1';
        break;
      }
      if (text_[--at] != '9') {
        ++text_[at];
        break;
      }
      text_[at] = '0';
    }
  }

  // The digits of `count`, which is not 0.
  void write_anew(std::int32_t count) noexcept {
    char digits[DECIMAL_DIGITS_MAX];
    const std::size_t size = pkt_write_decimal(static_cast<std::uint32_t>(count), digits);
    first_ = SIZE - 1 - size;
    std::memcpy(text_ + first_, digits, size);
  }

  static constexpr std::size_t SIZE = DECIMAL_DIGITS_MAX + 1;  // the digits and the CR
  static constexpr std::size_t COPY_SIZE = 16;
  // The queue is shown before a count could find less room than its longest
  // copy in it.
  static constexpr std::size_t QUEUE_SIZE = 4096;
  static constexpr std::size_t QUEUE_ROOM = SIZE + COPY_SIZE;
  // The digits stand at the end, in front of the CR; COPY_SIZE bytes behind
  // them are always there to be copied.
  char text_[SIZE + COPY_SIZE] = {'\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0',
                                  '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\r'};
  std::size_t first_ = SIZE - 1;  // where the digits begin; none yet
  std::int32_t shown_ = 0;        // the count the digits are of
  char queued_[QUEUE_SIZE] = {};
  std::size_t queued_size_ = 0;
};
