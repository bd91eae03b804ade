// Which messages are conference mail.
#pragma once

#include "packet_records.h"

// Conference mail has an area, its own or the packet's; netmail has none.
inline bool pkt_is_conference_mail(const PacketHeader* packet,
                                   const MessageHeader* message) noexcept {
  return packet->area || message->area;
}
