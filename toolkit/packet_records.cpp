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
  Text copy;
  if (text != nullptr) pkt_store_text(copy, text);
  return copy;
}

bool pkt_store_text_copy(Text& text, std::string_view line) noexcept {
  if (line.empty()) {
    text.reset();
    return true;
  }
  try {
    if (text)
      text->assign(line);
    else
      text.emplace(line);
  } catch (const std::bad_alloc&) {
    text.reset();
    return false;
  }
  return true;
}
