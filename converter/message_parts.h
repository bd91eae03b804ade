// Pieces of a message that several converter writers look at alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "byte_words.h"
#include "node_address.h"
#include "packet_records.h"

// True when `name` is the four letters `letters` (A to Z, in upper case)
// in any letter case, whatever the locale. Each character is compared with
// the bit that tells the case of a letter set on both sides: a character
// then matches a letter where it is that letter in either case, and nowhere
// else.
inline bool is_four_letter_name(std::string_view name, const char (&letters)[5]) noexcept {
  constexpr char CASE_BIT = 0x20;
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if ((name[i] | CASE_BIT) != (letters[i] | CASE_BIT)) return false;
  return true;
}

// Conference mail has an area, its own or the packet's; netmail has none.
inline bool is_conference_mail(const PacketHeader* packet, const MessageHeader* message) noexcept {
  return packet->area || message->area;
}

// A From or To text split at its first "@": the user name in front of it
// and the address behind it; a text without one is all address. The reader's
// texts hold no NUL, so this is the split that pkt_after_at makes.
struct AddressedText {
  std::string_view name;     // empty where there is none
  std::string_view address;  // the text's NUL follows it
};

namespace message_parts {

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

}  // namespace message_parts

inline AddressedText split_at_at(const std::string& text) noexcept {
  const std::string_view whole(text);
  const std::size_t at = message_parts::find_at_sign(whole);
  if (at == std::string_view::npos) return AddressedText{std::string_view(), whole};
  return AddressedText{std::string_view(whole.data(), at),
                       std::string_view(whole.data() + at + 1, whole.size() - at - 1)};
}

// A message's own origin and destination, as its From and To texts give them.
struct MessageAddresses {
  NodeAddress origin;
  bool origin_parsed;
  NodeAddress destination;
  bool destination_parsed;
};

// The origin and destination that a message's record names: its own where
// they parse, else the packet's.
inline const NodeAddress& record_origin(const MessageAddresses& own,
                                        const NodeAddress& packet_origin) noexcept {
  return own.origin_parsed ? own.origin : packet_origin;
}
inline const NodeAddress& record_destination(const MessageAddresses& own,
                                             const NodeAddress& packet_destination) noexcept {
  return own.destination_parsed ? own.destination : packet_destination;
}
