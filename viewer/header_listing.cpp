// The viewer's listing of the packet header, and its message filter.
#include "packet_hooks.h"
#include "viewer_hooks.h"

void list_extensions(Listing& listing, const ExtensionLine* line) noexcept {
  for (; line != nullptr; line = line->next.get()) {
    listing.put('\n');
    listing.put(line->name);
    if (line->value) {
      listing.put(' ');
      listing.put(*line->value);
    }
  }
}

std::int16_t on_packet_header(void*, const char* packet_name, const PacketHeader* header,
                              PacketStatus* status) {
  *status = PS_OK;
  Listing listing;
  listing.put(header->from ? "\n\n ** Packet \"" : " ** Packet \"");
  listing.put(packet_name);
  if (header->from) {
    listing.put("\":\nFrom: ");
    listing.put(*header->from);
    listing.put('\n');
  } else {
    listing.put("\":\nNo From; damaged packet\n");
  }
  if (header->area) {
    listing.put("Area: ");
    listing.put(*header->area);
    listing.put('\n');
  }
  if (header->to) {
    listing.put("To:  ");
    listing.put(*header->to);
    listing.put('\n');
  } else {
    listing.put("To:   (Broadcast mail)\n");
  }
  listing.put("Creator: ");
  listing.put(pkt_text(header->creator));
  listing.put('\n');
  // The password is a secret: only its presence is shown.
  if (header->password) listing.put("Password: ********\n");
  list_extensions(listing, header->extensions.get());
  return 0;
}

std::int16_t filter_message(void*, const MessageHeader*, PacketStatus* status) {
  *status = PS_OK;
  return 0;
}
