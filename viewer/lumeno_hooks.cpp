// lumeno's hooks, through which the loop drives a listing: the packet
// header, every message taken, its text chunk by chunk, its end. Their
// context is the LumenoContext of the run, which says whether the listing,
// the JSON lines or the summary is written.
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

// Memory ran out for a JSON line: the run stops, as the reader's own
// failures stop it.
std::int16_t stop_without_memory(PacketStatus* status) {
  *status = PS_NO_MEMORY;
  return 1;
}

}  // namespace

std::int16_t on_packet_header(void* context, const char* packet_name, const PacketHeader* header,
                              PacketStatus* status) {
  *status = PS_OK;
  const LumenoContext& run = listing_of(context);
  if (run.json != nullptr) {
    if (!run.json->packet_header(packet_name, header)) return stop_without_memory(status);
    return 0;
  }
  // The summary has no lines for the packet header.
  if (run.summary == nullptr) list_packet_header(packet_name, header, layout_of(context).form());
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
  const LumenoContext& run = listing_of(context);
  const std::int32_t number = run.progress.messages_delivered;
  if (run.json != nullptr) {
    if (!run.json->message_start(number, packet, message, text, length))
      return stop_without_memory(status);
  } else if (run.summary != nullptr) {
    run.summary->message_start(number, packet, message, text, length);
  } else {
    list_message_start(layout_of(context), decoding_of(context), number, packet, message, text,
                       length);
  }
  return 0;
}

std::int16_t on_message_text(void* context, const PacketHeader*, const MessageHeader*, char* text,
                             std::int16_t length, PacketStatus* status) {
  *status = PS_OK;
  const LumenoContext& run = listing_of(context);
  if (run.json != nullptr) {
    if (!run.json->message_text(text, length)) return stop_without_memory(status);
  } else if (run.summary != nullptr) {
    run.summary->message_text(text, length);
  } else {
    list_message_text(layout_of(context), decoding_of(context), text, length);
  }
  return 0;
}

void on_message_end(void* context, const PacketHeader*, const MessageHeader*) {
  const LumenoContext& run = listing_of(context);
  if (run.json != nullptr)
    run.json->message_end();
  else if (run.summary != nullptr)
    run.summary->message_end();
  else
    list_message_end(layout_of(context), decoding_of(context));
}
