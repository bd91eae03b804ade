// A run of lumeno over one packet, in the one form that the command line
// asks for: the writer of that form alone is made, the loop drives it
// through the hooks, and the run ends with the writer's end.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "check_findings.h"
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
  // --check: the findings of each packet and its summary line, in the
  // compiler form or, where `mode` is json, as JSON objects; nothing at all
  // where `silent` (-q).
  bool check = false;
  bool silent = false;
};

// The writer of `form`; none when memory is exhausted.
std::unique_ptr<LumenoWriter> make_lumeno_writer(const LumenoForm& form) noexcept;

// Ends a run that memory ran out for before the packet is read, `reason`
// saying where: reported on `diagnostics`, and the end of the form written
// (the count line and error report, or the last JSON object; nothing for
// a check). Yields PS_NO_MEMORY.
PacketStatus end_without_memory(const LumenoForm& form, PacketDiagnostics& diagnostics,
                                const char* reason) noexcept;

// Checks the packet `packet_name` as --check asks, in `form`, with a
// CheckWriter that is the observer of `diagnostics` for the run; the
// findings also go to `kept` where it is given. Yields the packet's
// status, as run_lumeno does, and the count of its findings in *findings
// (OUT).
PacketStatus check_packet(const LumenoForm& form, const char* packet_name,
                          PacketDiagnostics& diagnostics, std::uint64_t* findings,
                          CheckFindings* kept = nullptr) noexcept;

// lumeno --check over the packets `packet_names`, in their order, each
// with diagnostics of its own on `sink`. The exit status: that of the
// first packet whose status is neither PS_END_OF_PKT nor PS_OK (memory
// that runs out ends the run there); else CHECK_FINDINGS_STATUS where any
// packet has a finding; else PS_END_OF_PKT. A standard output that cannot
// be written ends the run after the packet in hand.
int run_lumeno_check(const LumenoForm& form, std::span<const char* const> packet_names,
                     const DiagnosticSink& sink) noexcept;

// Lists the packet `packet_name` in `form`, and ends with the writer's end
// (the count line and error report, or the last JSON object). Yields the
// run's status: the writer's failure where it had one, else the loop's
// final status. Memory that runs out, for the writer or while it writes,
// ends the run with PS_NO_MEMORY, reported on `diagnostics`.
PacketStatus run_lumeno(const LumenoForm& form, const char* packet_name,
                        PacketDiagnostics& diagnostics) noexcept;
