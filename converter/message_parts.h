// Pieces of a message that several converter writers look at alike.
#pragma once


#include "node_address.h"
#include "packet_records.h"

// The text, or nullptr when it is absent.
inline const char* text_or_null(const Text& text) noexcept {
  return text ? text->c_str() : nullptr;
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
