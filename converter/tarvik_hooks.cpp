// tarvik's hooks, through which the loop drives a conversion: the packet
// header, every message taken, its text chunk by chunk, its end, and the
// end of the packet.
#include "tarvik_hooks.h"

#include "conversion_context.h"
#include "message_writer.h"
#include "packet_header_writer.h"
#include "packet_hooks.h"
#include "seen_by_writer.h"

namespace {

ConversionContext* conversion(void* context) { return static_cast<ConversionContext*>(context); }

}  // namespace

std::int16_t on_packet_header(void* context, const char*, const PacketHeader* header,
                              PacketStatus* status) {
  return write_packet_header(conversion(context), header, status);
}

// Every message is converted.
std::int16_t filter_message(void*, const MessageHeader*, PacketStatus* status) {
  *status = PS_OK;
  return 0;
}

std::int16_t on_message_start(void* context, const PacketHeader* packet,
                              const MessageHeader* message, char* text, std::int16_t length,
                              PacketStatus* status) {
  return begin_message(conversion(context), packet, message, text, length, status);
}

std::int16_t on_message_text(void* context, const PacketHeader*, const MessageHeader*, char* text,
                             std::int16_t length, PacketStatus* status) {
  return write_message_text(conversion(context), text, length, status);
}

void on_message_end(void* context, const PacketHeader* packet, const MessageHeader* message) {
  end_message(conversion(context), packet, message);
}

namespace {

// The packet ended at an empty line: its messages reach the disk before
// the loop reads on behind it, however long that takes or whatever ends
// the run meanwhile. A failed write is kept for the end of the run.
void settle_packet(void* context) { conversion(context)->output.sync(); }

}  // namespace

const PacketHooks TARVIK_HOOKS{on_packet_header, filter_message, on_message_start,
                               on_message_text,  on_message_end, settle_packet};
