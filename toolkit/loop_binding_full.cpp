// Binds the processing loop to all five hooks of the program.
#include "packet_loop.h"

std::int32_t pkt_process(void* context, const char* packet_name, PacketStatus* status,
                         PacketDiagnostics* diagnostics, PacketFormats formats) noexcept {
  static constexpr PacketHooks hooks{on_packet_header, filter_message, on_message_start,
                                     on_message_text, on_message_end};
  return pkt_process_with(hooks, context, packet_name, status, diagnostics, formats);
}
