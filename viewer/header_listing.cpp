// The viewer's listing of header lines: the packet header's, and the
// additional lines of any header.
#include "header_listing.h"

void list_extensions(Listing& listing, const ExtensionLine* line,
                     MessageDecoding* decoding) noexcept {
  for (; line != nullptr; line = line->next.get()) {
    listing.put('\n');
    list_text(listing, line->name, decoding);
    if (line->value) {
      listing.put(' ');
      list_text(listing, *line->value, decoding);
    }
  }
}

void list_packet_header(const char* packet_name, const PacketHeader* header,
                        OutputForm form) noexcept {
  Listing listing(form);
  listing.put(header->from ? "\n\n ** Packet \"" : " ** Packet \"");
  listing.put_field(packet_name);
  if (header->from) {
    listing.put("\":\nFrom: ");
    listing.put_field(*header->from);
    listing.put('\n');
  } else {
    listing.put("\":\nNo From; damaged packet\n");
  }
  if (header->area) {
    listing.put("Area: ");
    listing.put_field(*header->area);
    listing.put('\n');
  }
  if (header->to) {
    listing.put("To:  ");
    listing.put_field(*header->to);
    listing.put('\n');
  } else {
    listing.put("To:   (Broadcast mail)\n");
  }
  listing.put("Creator: ");
  listing.put_field(pkt_text(header->creator));
  listing.put('\n');
  // The password is a secret: only its presence is shown.
  if (header->password) listing.put("Password: ********\n");
  list_extensions(listing, header->extensions.get());
}
