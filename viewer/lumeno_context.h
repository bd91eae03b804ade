// What lumeno's hooks share over a run, handed to them as their context.
#pragma once

#include <optional>

#include "json_lines.h"
#include "message_decoding.h"
#include "packet_progress.h"
#include "summary_listing.h"
#include "text_layout.h"
#include "visible_form.h"

struct LumenoContext {
  LumenoContext(OutputForm form, const PacketProgress& run_progress) noexcept
      : layout(form), progress(run_progress) {}

  // Cuts each message's text into display lines, in the run's output form.
  TextLayout layout;
  // The run's progress, which the loop keeps: its count numbers the
  // messages listed.
  const PacketProgress& progress;
  // Where the run decodes the texts of messages: how.
  std::optional<MessageDecoding> decoding;
  // Where one is set, the run writes JSON lines (--json) or the summary
  // (--summary) through it instead of the listing.
  JsonLines* json = nullptr;
  SummaryListing* summary = nullptr;
};
