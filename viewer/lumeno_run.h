// A run of lumeno over one packet, in the one form that the command line
// asks for: the writer of that form alone is made, the loop drives it
// through the hooks, and the run ends with the writer's end.
#pragma once

#include <memory>

#include "command_line.h"
#include "lumeno_writer.h"
#include "packet_diagnostics.h"
#include "visible_form.h"

// How a run writes.
struct LumenoForm {
  LumenoMode mode = LumenoMode::listing;  // the listing, the summary or the JSON lines
  OutputForm shown = OutputForm::raw;     // the visible form of the listing and the summary
  // The character set into which the texts of messages are decoded (the
  // locale's), for the listing and the summary; nullptr where they are not.
  // The JSON lines are decoded into UTF-8 always.
  const char* decoded_into = nullptr;
  // The iconv name of the character set for messages that name none that
  // iconv knows (--charset), for the decoding and the JSON lines; nullptr
  // where none is given.
  const char* fallback = nullptr;
};

// The writer of `form`; none when memory is exhausted.
std::unique_ptr<LumenoWriter> make_lumeno_writer(const LumenoForm& form) noexcept;

// Ends a run that memory ran out for before the packet is read, `reason`
// saying where: reported on `diagnostics`, and the end of the form written
// (the count line and error report, or the last JSON object). Yields
// PS_NO_MEMORY.
PacketStatus end_without_memory(const LumenoForm& form, PacketDiagnostics& diagnostics,
                                const char* reason) noexcept;

// Lists the packet `packet_name` in `form`, and ends with the writer's end
// (the count line and error report, or the last JSON object). Yields the
// run's status: the writer's failure where it had one, else the loop's
// final status. Memory that runs out, for the writer or while it writes,
// ends the run with PS_NO_MEMORY, reported on `diagnostics`.
PacketStatus run_lumeno(const LumenoForm& form, const char* packet_name,
                        PacketDiagnostics& diagnostics) noexcept;
