// Pieces of a message that several converter writers look at alike.
#pragma once

#include <cstring>

#include "packet_records.h"

// The text, or nullptr when it is absent.
inline const char* text_or_null(const Text& text) noexcept {
  return text ? text->c_str() : nullptr;
}

// Conference mail has an area, its own or the packet's; netmail has none.
inline bool is_conference_mail(const PacketHeader* packet, const MessageHeader* message) noexcept {
  return packet->area || message->area;
}

// The part of a text behind its first "@", or all of it when it holds none.
inline const char* after_at(const std::string& text) noexcept {
  const char* at = std::strchr(text.c_str(), '@');
  return at != nullptr ? at + 1 : text.c_str();
}
