// The progress count as the digits it is shown with, raised in place: it is
// shown after every message, and writing the number anew each time costs
// more than the message's own record.
#pragma once

#include <cstddef>
#include <string_view>

#include "decimal_text.h"

class ProgressCount {
 public:
  // The count raised by one, as its digits and a CR.
  std::string_view raise() noexcept {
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
    return text();
  }

  // The count as it stands, with its CR.
  std::string_view text() const noexcept { return std::string_view(text_ + first_, SIZE - first_); }

 private:
  static constexpr std::size_t SIZE = DECIMAL_DIGITS_MAX + 1;  // the digits and the CR
  char text_[SIZE] = {'\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0',
                      '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\r'};
  std::size_t first_ = SIZE - 1;  // where the digits begin; none yet
};
