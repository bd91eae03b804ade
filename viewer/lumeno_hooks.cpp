// lumeno's hooks, through which the loop drives a run: the packet header,
// every message taken, its text chunk by chunk, its end. Their context is
// the LumenoContext of the run, and each hands the call on to the run's
// writer.
#include "lumeno_context.h"
#include "packet_hooks.h"

namespace {

LumenoContext& run_of(void* context) { return *static_cast<LumenoContext*>(context); }

// Reports the writer's failure, once: where it happened.
void report_failure(LumenoContext& run, bool in_message) noexcept {
  if (run.failure_reported) return;
  run.failure_reported = true;
  PacketDiagnostics& report = run.diagnostics;
  if (in_message)
    report.failure("out of memory while writing message %lld at byte %lld",
                   static_cast<long long>(report.progress().message_number),
                   static_cast<long long>(report.progress().message_offset));
  else
    report.failure("out of memory while writing the packet header");
}

// 0 while the writer goes on; else 1, its failure in *status, which stops
// the run.
std::int16_t go_on(LumenoContext& run, PacketStatus* status, bool in_message) noexcept {
  const PacketStatus failure = run.writer.failure();
  if (failure == PS_OK) return 0;
  report_failure(run, in_message);
  *status = failure;
  return 1;
}

}  // namespace

std::int16_t on_packet_header(void* context, const char* packet_name, const PacketHeader* header,
                              PacketStatus* status) {
  *status = PS_OK;
  LumenoContext& run = run_of(context);
  run.writer.packet_header(packet_name, *header);
  return go_on(run, status, false);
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
  LumenoContext& run = run_of(context);
  // A writer that failed in the text of the message before writes no more.
  if (go_on(run, status, true) != 0) return 1;
  run.writer.message_start(run.diagnostics.progress().messages_delivered, *packet, *message, text,
                           length);
  return go_on(run, status, true);
}

std::int16_t on_message_text(void* context, const PacketHeader*, const MessageHeader*, char* text,
                             std::int16_t length, PacketStatus* status) {
  *status = PS_OK;
  LumenoContext& run = run_of(context);
  run.writer.message_text(text, length);
  return go_on(run, status, true);
}

void on_message_end(void* context, const PacketHeader*, const MessageHeader*) {
  LumenoContext& run = run_of(context);
  run.writer.message_end();
  if (run.writer.failure() != PS_OK) report_failure(run, true);
}
