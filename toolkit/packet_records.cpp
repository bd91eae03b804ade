// Creation, release and text copies of the header records.
#include "packet_records.h"

#include <new>

ExtensionLine::~ExtensionLine() {
  std::unique_ptr<ExtensionLine> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

PacketHeaderPtr pkt_new_header() noexcept {
  return PacketHeaderPtr(new (std::nothrow) PacketHeader{});
}

MessageHeaderPtr pkt_new_msg_header() noexcept {
  return MessageHeaderPtr(new (std::nothrow) MessageHeader{});
}

PacketHeaderPtr pkt_free_header(PacketHeaderPtr header) noexcept {
  header.reset();
  return nullptr;
}

MessageHeaderPtr pkt_free_msg_header(MessageHeaderPtr header) noexcept {
  header.reset();
  return nullptr;
}

Text pkt_strdup(const char* text) noexcept {
  if (text == nullptr || *text == '\0') return std::nullopt;
  try {
    return std::string(text);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
