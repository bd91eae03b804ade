// A run of lumeno over one packet.
#include "lumeno_run.h"

#include <cstdio>
#include <new>

#include "check_writer.h"
#include "json_lines.h"
#include "listing_writer.h"
#include "lumeno_context.h"
#include "packet_loop.h"
#include "summary_listing.h"

namespace {

// The decoding of the listing and the summary, where the run decodes; none
// where it does not, or in *failed (OUT) where memory is exhausted.
std::unique_ptr<MessageDecoding> make_decoding(const LumenoForm& form, bool* failed) noexcept {
  *failed = false;
  if (form.decoded_into == nullptr) return nullptr;
  try {
    return std::make_unique<MessageDecoding>(form.decoded_into, form.fallback);
  } catch (const std::bad_alloc&) {
    *failed = true;
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<LumenoWriter> make_lumeno_writer(const LumenoForm& form) noexcept {
  // On a terminal whose locale is not UTF-8, a JSON line is all ASCII.
  if (form.mode == LumenoMode::json)
    return std::unique_ptr<LumenoWriter>(new (std::nothrow) JsonLines(
        form.fallback,
        form.shown == OutputForm::visible_bytes ? JsonEscapes::ascii : JsonEscapes::utf8));
  bool failed = false;
  std::unique_ptr<MessageDecoding> decoding = make_decoding(form, &failed);
  if (failed) return nullptr;
  if (form.mode == LumenoMode::summary)
    return std::unique_ptr<LumenoWriter>(new (std::nothrow)
                                             SummaryListing(form.shown, std::move(decoding)));
  return std::unique_ptr<LumenoWriter>(new (std::nothrow)
                                           ListingWriter(form.shown, std::move(decoding)));
}

PacketStatus end_without_memory(const LumenoForm& form, PacketDiagnostics& diagnostics,
                                const char* reason) noexcept {
  diagnostics.failure("out of memory %s", reason);
  // A check has not begun its first packet, whose summary is not written.
  if (form.check) return PS_NO_MEMORY;
  if (form.mode == LumenoMode::json)
    print_json_end(0, PS_NO_MEMORY);
  else
    print_count_line(0, PS_NO_MEMORY);
  return PS_NO_MEMORY;
}

PacketStatus run_lumeno(const LumenoForm& form, const char* packet_name,
                        PacketDiagnostics& diagnostics) noexcept {
  const std::unique_ptr<LumenoWriter> writer = make_lumeno_writer(form);
  if (!writer) return end_without_memory(form, diagnostics, "for the output");
  LumenoContext context{*writer, diagnostics};
  PacketStatus status = PS_OK;
  const std::int32_t count =
      pkt_process(&context, packet_name, &status, diagnostics, PacketFormats::type3_and_type2);
  if (writer->failure() != PS_OK) status = writer->failure();
  writer->run_end(count, status);
  return status;
}

PacketStatus check_packet(const LumenoForm& form, const char* packet_name,
                          PacketDiagnostics& diagnostics, std::uint64_t* findings,
                          CheckFindings* kept) noexcept {
  *findings = 0;
  CheckOutput output;
  output.json = form.mode == LumenoMode::json;
  output.silent = form.silent;
  output.shown = form.shown;
  output.escapes = form.shown == OutputForm::visible_bytes ? JsonEscapes::ascii : JsonEscapes::utf8;
  output.kept = kept;
  std::unique_ptr<CheckWriter> writer;
  try {
    writer = std::make_unique<CheckWriter>(output, packet_name, diagnostics);
  } catch (const std::bad_alloc&) {
    diagnostics.failure("out of memory for the output");
    return PS_NO_MEMORY;
  }
  LumenoContext context{*writer, diagnostics};
  diagnostics.set_observer(writer.get());
  PacketStatus status = PS_OK;
  pkt_process(&context, packet_name, &status, diagnostics, PacketFormats::type3_and_type2);
  diagnostics.set_observer(nullptr);
  if (writer->failure() != PS_OK) {
    // A failure of the checks that the reader's last steps showed them is
    // reported here, where no hook came behind it.
    if (!context.failure_reported) diagnostics.failure("out of memory while checking the packet");
    status = writer->failure();
  }
  writer->run_end(0, status);
  *findings = writer->findings();
  return status;
}

int run_lumeno_check(const LumenoForm& form, std::span<const char* const> packet_names,
                     const DiagnosticSink& sink) noexcept {
  int result = PS_END_OF_PKT;
  bool found = false;
  for (const char* name : packet_names) {
    PacketProgress progress;
    PacketDiagnostics diagnostics(sink, name, progress);
    std::uint64_t findings = 0;
    const PacketStatus status = check_packet(form, name, diagnostics, &findings);
    found = found || findings > 0;
    if (status != PS_END_OF_PKT && status != PS_OK && result == PS_END_OF_PKT) result = status;
    if (status == PS_NO_MEMORY || std::ferror(stdout)) break;
  }
  if (result == PS_END_OF_PKT && found) return CHECK_FINDINGS_STATUS;
  return result;
}
