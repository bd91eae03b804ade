// The processing loop bound to the five hooks that the program defines by
// their names. In a program that never calls pkt_process, the static
// library leaves this out, and no hook needs to be defined.
#include "packet_loop.h"

std::int32_t pkt_process(void* context, const char* packet_name, PacketStatus* status,
                         PacketDiagnostics& diagnostics, PacketFormats formats) noexcept {
  static constexpr PacketHooks hooks{on_packet_header, filter_message, on_message_start,
                                     on_message_text, on_message_end};
  return pkt_process_with(hooks, context, packet_name, status, diagnostics, formats);
}
