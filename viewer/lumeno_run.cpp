// A run of lumeno over one packet.
#include "lumeno_run.h"

#include <new>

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
