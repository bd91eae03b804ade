// Binds the processing loop to the hooks of a program without an
// end-of-message hook: the loop calls none.
#include "packet_loop.h"

std::int32_t pkt_process(void* context, const char* packet_name, PacketStatus* status,
                         PacketDiagnostics* diagnostics) noexcept {
  static constexpr PacketHooks hooks{on_packet_header, filter_message, on_message_start,
                                     on_message_text, nullptr};
  return pkt_process_with(hooks, context, packet_name, status, diagnostics);
}
