// Pieces of a message that several converter writers look at alike.
#pragma once

#include <string_view>

#include "node_address.h"
#include "packet_records.h"

// The text, or nullptr when it is absent.
inline const char* text_or_null(const Text& text) noexcept {
  return text ? text->c_str() : nullptr;
}

// Letter case of A to Z only, whatever the locale.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) noexcept {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Conference mail has an area, its own or the packet's; netmail has none.
inline bool is_conference_mail(const PacketHeader* packet, const MessageHeader* message) noexcept {
  return packet->area || message->area;
}

// A message's own origin and destination, as its From and To texts give them.
struct MessageAddresses {
  NodeAddress origin;
  bool origin_parsed;
  NodeAddress destination;
  bool destination_parsed;
};

inline MessageAddresses parse_message_addresses(const MessageHeader* message) noexcept {
  MessageAddresses addresses{};
  addresses.origin_parsed = pkt_parse_address(text_or_null(message->from), &addresses.origin) == 0;
  addresses.destination_parsed =
      pkt_parse_address(text_or_null(message->to), &addresses.destination) == 0;
  return addresses;
}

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
