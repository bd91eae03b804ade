// The processing loop that reads a whole packet, type 3 or type 2, from
// open to close and hands it to the hooks: pkt_process_with takes them in
// a PacketHooks record, pkt_process by their names.
#pragma once

#include <cstdint>

#include "packet_diagnostics.h"
#include "packet_hooks.h"

// The hooks one loop calls; on_message_end may be nullptr (none is called).
struct PacketHooks {
  decltype(&::on_packet_header) on_packet_header = nullptr;
  decltype(&::filter_message) filter_message = nullptr;
  decltype(&::on_message_start) on_message_start = nullptr;
  decltype(&::on_message_text) on_message_text = nullptr;
  decltype(&::on_message_end) on_message_end = nullptr;
  // Called, where given, when a type 3 packet ends at an empty line, before
  // the loop reads on behind it to count what is not read (a pipe to its
  // end): what the hooks made of the packet can be settled first.
  void (*on_packet_end)(void* context) = nullptr;
};

// The packets a loop reads: a type 3 ASCII packet always; a type 2 packet
// into the same records as well, for a program that only lists them.
enum class PacketFormats { type3, type3_and_type2 };

// Processes the packet `packet_name` ("-" for standard input) with the
// given hooks, as packet_hooks.h describes. Yields the number of messages
// handed to on_message_start; leaves the final status in *status (OUT),
// PS_END_OF_PKT after a packet read to its end. Failures and whatever is
// skipped or refused go to `diagnostics`, and the loop keeps the run's
// progress in diagnostics.progress(), begun afresh: the hooks read the
// message in hand's number and offset and the count there.
std::int32_t pkt_process_with(const PacketHooks& hooks, void* context, const char* packet_name,
                              PacketStatus* status, PacketDiagnostics& diagnostics,
                              PacketFormats formats = PacketFormats::type3) noexcept;

// The same with diagnostics that report nothing, for hooks that need no
// progress.
std::int32_t pkt_process_with(const PacketHooks& hooks, void* context, const char* packet_name,
                              PacketStatus* status) noexcept;

// pkt_process_with on the program's own five hooks, bound by their names
// (see packet_hooks.h). It is part of the toolkit library: a program that
// calls it links the toolkit alone, and must define all five hooks.
std::int32_t pkt_process(void* context, const char* packet_name, PacketStatus* status,
                         PacketDiagnostics& diagnostics,
                         PacketFormats formats = PacketFormats::type3) noexcept;
