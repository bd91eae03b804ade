// The viewer's listing of the packet header, and its message filter.
#include <cstdio>

#include "packet_hooks.h"
#include "viewer_hooks.h"

void print_extensions(const ExtensionLine* line) noexcept {
  for (; line != nullptr; line = line->next.get()) {
    std::fputc('\n', stdout);
    std::fputs(line->name.c_str(), stdout);
    if (line->value) {
      std::fputc(' ', stdout);
      std::fputs(line->value->c_str(), stdout);
    }
  }
}

std::int16_t on_packet_header(void*, const char* packet_name, const PacketHeader* header,
                              PacketStatus* status) {
  *status = PS_OK;
  if (header->from)
    std::printf("\n\n ** Packet \"%s\":\nFrom: %s\n", packet_name, header->from->c_str());
  else
    std::printf(" ** Packet \"%s\":\nNo From; damaged packet\n", packet_name);
  if (header->area) std::printf("Area: %s\n", header->area->c_str());
  if (header->to)
    std::printf("To:  %s\n", header->to->c_str());
  else
    std::fputs("To:   (Broadcast mail)\n", stdout);
  std::printf("Creator: %s\n", pkt_text(header->creator));
  // The password is a secret: only its presence is shown.
  if (header->password) std::fputs("Password: ********\n", stdout);
  print_extensions(header->extensions.get());
  return 0;
}

std::int16_t filter_message(void*, const MessageHeader*, PacketStatus* status) {
  *status = PS_OK;
  return 0;
}
