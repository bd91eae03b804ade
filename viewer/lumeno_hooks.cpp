// lumeno's hooks, through which the loop drives a listing: the packet
// header, every message taken, its text chunk by chunk, its end. Their
// context is the LumenoContext of the run.
#include "header_listing.h"
#include "lumeno_context.h"
#include "message_listing.h"
#include "packet_hooks.h"
#include "text_layout.h"

namespace {

LumenoContext& listing_of(void* context) { return *static_cast<LumenoContext*>(context); }
TextLayout& layout_of(void* context) { return listing_of(context).layout; }
MessageDecoding* decoding_of(void* context) {
  std::optional<MessageDecoding>& decoding = listing_of(context).decoding;
  return decoding ? &*decoding : nullptr;
}

}  // namespace

std::int16_t on_packet_header(void* context, const char* packet_name, const PacketHeader* header,
                              PacketStatus* status) {
  *status = PS_OK;
  list_packet_header(packet_name, header, layout_of(context).form());
  return 0;
}

// Every message is listed.
std::int16_t filter_message(void*, const MessageHeader*, PacketStatus* status) {
  *status = PS_OK;
  return 0;
}

std::int16_t on_message_start(void* context, const PacketHeader* packet,
                              const MessageHeader* message, char* text, std::int16_t length,
                              PacketStatus* status) {
  *status = PS_OK;
  list_message_start(layout_of(context), decoding_of(context),
                     listing_of(context).progress.messages_delivered, packet, message, text,
                     length);
  return 0;
}

std::int16_t on_message_text(void* context, const PacketHeader*, const MessageHeader*, char* text,
                             std::int16_t length, PacketStatus* status) {
  *status = PS_OK;
  list_message_text(layout_of(context), decoding_of(context), text, length);
  return 0;
}

void on_message_end(void* context, const PacketHeader*, const MessageHeader*) {
  list_message_end(layout_of(context), decoding_of(context));
}
