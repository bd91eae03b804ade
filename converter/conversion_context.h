// The converter's state for one run, handed to every converter hook: the
// output packet, the three addresses, what the whole conversion shares,
// and the addresses of the message in hand.
#pragma once

#include <ctime>
#include <optional>

#include "address_cache.h"
#include "command_line.h"
#include "message_addresses.h"
#include "node_address.h"
#include "output_packet.h"
#include "packet_diagnostics.h"
#include "packet_progress.h"
#include "progress_count.h"
#include "seen_by_items.h"

struct ConversionContext {
  // The hooks report to `report` for the whole run, and read the loop's
  // `run_progress`.
  ConversionContext(PacketDiagnostics& report, const PacketProgress& run_progress) noexcept
      : diagnostics(report), progress(run_progress) {}
  ConversionContext(const ConversionContext&) = delete;
  ConversionContext& operator=(const ConversionContext&) = delete;

  // The output packet. It holds the open file (out_handle, NO_FILE while
  // none is open) and the output's name (out_name): the command line's
  // second argument, or the path of the packet in the output's directory.
  OutputPacket output;
  NodeAddress dest_addr{};      // the destination given on the command line
  NodeAddress orig_addr{};      // the packet's origin: the packet header's From
  NodeAddress pkt_dest_addr{};  // the packet's destination: its To, or dest_addr

  // What the whole conversion shares besides.
  const char* dest_text = nullptr;  // the destination's text, borrowed from the command line
  // The 2.2 header unless --2plus asks for the type 2+ one.
  PacketHeaderLayout header_layout = PacketHeaderLayout::TYPE_2_2;
  // The time a type 2+ header names, where SOURCE_DATE_EPOCH fixes it.
  std::optional<std::time_t> source_date_epoch;
  // Where the hooks report what they refuse or cut; a default-made one is
  // silent.
  PacketDiagnostics& diagnostics;
  // The loop's progress: the number and offset of the message in hand,
  // and the count of messages, which the progress count shows.
  const PacketProgress& progress;
  ProgressCount progress_count;  // the counts queued for standard output
  AddressCache address_cache;    // the From and To addresses parsed so far
  SeenByItems seen_by_items;     // the packet's own items of SEEN-BY lines

  // The message in hand: its own addresses, parsed by its start for its
  // record and read again by its SEEN-BY line. Each message's start sets
  // it anew.
  MessageAddresses message;
};
