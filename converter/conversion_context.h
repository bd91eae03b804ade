// The converter's state for one run, handed to every converter hook.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "address_cache.h"
#include "command_line.h"
#include "host_file.h"
#include "message_parts.h"
#include "node_address.h"
#include "output_directory.h"
#include "output_state.h"
#include "packet_diagnostics.h"
#include "packet_status.h"
#include "progress_count.h"
#include "seen_by_items.h"

struct ConversionContext {
  FileHandle out_handle;  // the open output packet; NO_FILE while none is open
  // The output's name, borrowed from the command line, or the path of the
  // packet in the output's directory.
  const char* out_name;
  NodeAddress dest_addr;      // the destination given on the command line
  const char* dest_text;      // its text, borrowed from the command line
  NodeAddress orig_addr;      // the packet's origin: the packet header's From
  NodeAddress pkt_dest_addr;  // the packet's destination: its To, or dest_addr
  // The first failed write of the output (PS_WRITE_ERROR), PS_OK while
  // there was none; once set, nothing more is written and the run ends
  // with it.
  PacketStatus output_failure;
  int output_errno;               // errno of that failure, for its report
  std::int32_t messages_written;  // messages written whole, shown as progress
  ProgressCount progress;         // the counts queued to be shown
  // The addresses of the message being written, parsed once by
  // on_message_start for its record and again used by its SEEN-BY line.
  MessageAddresses message_addresses;
  AddressCache address_cache;  // the From and To addresses parsed so far
  SeenByItems seen_by_items;   // the packet's own items of SEEN-BY lines
  // The message being written was cut short by an interruption: it is left
  // out of the packet.
  bool message_cut;
  OutputState output;  // the write-back buffer and the packet on disk
  // Where the output is a directory: the packet's name in it.
  OutputDirectory directory;
  // The 2.2 header unless --2plus asks for the type 2+ one.
  PacketHeaderLayout header_layout;
  // The time a type 2+ header names, where SOURCE_DATE_EPOCH fixes it.
  std::optional<std::time_t> source_date_epoch;
  // Where the hooks report what they refuse or cut; none reports nothing.
  PacketDiagnostics* diagnostics;
};
