// A From or To text split at its first "@" into a user name and an address.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "byte_words.h"

// A From or To text split at its first "@": the user name in front of it
// and the address behind it; a text without one is all address. The reader's
// texts hold no NUL, so this is the split that pkt_after_at makes.
struct AddressedText {
  std::string_view name;     // empty where there is none
  std::string_view address;  // the text's NUL follows it
};

namespace addressed_text {

// The offset of the first "@" of `text`, or npos. The names in front of it
// are mostly short: where the text has 16 characters, its first 16 are
// looked at at once.
inline std::size_t find_at_sign(std::string_view text) noexcept {
  if (text.size() >= 16) {
    const std::size_t at = pkt_find_in_16(text.data(), '@');
    return at < 16 ? at : text.find('@', 16);
  }
  return text.find('@');
}

}  // namespace addressed_text

inline AddressedText pkt_split_at_at(const std::string& text) noexcept {
  const std::string_view whole(text);
  const std::size_t at = addressed_text::find_at_sign(whole);
  if (at == std::string_view::npos) return AddressedText{std::string_view(), whole};
  return AddressedText{std::string_view(whole.data(), at),
                       std::string_view(whole.data() + at + 1, whole.size() - at - 1)};
}
