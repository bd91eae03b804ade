// The warnings of a conversion into a type 2 packet about a message's From,
// To and Subject texts, as its record takes them, and the refusal of a
// message that names no addressee.
#pragma once

#include <string_view>

#include "addressed_text.h"
#include "conference_mail.h"
#include "cut_field_warnings.h"
#include "message_addresses.h"
#include "node_address.h"
#include "packet_diagnostics.h"
#include "packet_records.h"

// What the parse of a From or To text's address part tells.
struct AddressLookup {
  bool valid;  // it is an address
  bool wraps;  // and has a number outside 0 to 65535, which its record holds otherwise
};

// The address part `part` of a From or To text, which a NUL follows,
// parsed by pkt_parse_either_address_part into *address (OUT).
AddressLookup pkt_look_up_address(std::string_view part, NodeAddress* address) noexcept;

// Whether a From or To text is what nearly every one is: an address, with
// every number in range, behind a user name.
inline bool pkt_is_plain_party(const AddressedText& text, AddressLookup lookup) noexcept {
  return lookup.valid && !lookup.wraps && !text.name.empty();
}

// Reports the refusal of the message in hand, which names no addressee;
// yields true.
[[gnu::cold, gnu::noinline]] bool pkt_report_refused_message(
    PacketDiagnostics& diagnostics) noexcept;

// Refuses a message that a type 2 record cannot address: one without
// From, Date or ID, or without To where neither it nor the packet has an
// area. Reports the refusal and yields true; false for every other
// message, nearly every one, told without a call.
inline bool pkt_refuse_message(PacketDiagnostics& diagnostics, const PacketHeader& packet,
                               const MessageHeader& message) noexcept {
  if (message.from && message.date && message.id &&
      (message.to || pkt_is_conference_mail(&packet, &message)))
    return false;
  return pkt_report_refused_message(diagnostics);
}

// The From and To texts of a message where one is not plain: each read as
// an address alone in the usual form where it is one ("@Domain" and all,
// as pkt_parse_either_address reads it: then it names no user, and all of
// it is the address, which goes to `addresses`), then, after the warnings
// of cut names, the warnings of each text that its record holds otherwise
// than it says, with the packet's origin and destination that the record
// takes in its place (pkt_warn_message_address).
// Out of line, so that the plain texts' path stays small where it is
// inlined.
[[gnu::noinline]] void pkt_read_unusual_texts(PacketDiagnostics& diagnostics,
                                              const MessageHeader& message, AddressedText& from,
                                              AddressedText& to, AddressLookup from_lookup,
                                              AddressLookup to_lookup, MessageAddresses& addresses,
                                              const NodeAddress& packet_origin,
                                              const NodeAddress* packet_destination) noexcept;

// The warnings of a message's From, To and Subject texts, `from` and `to`
// split at their first "@" and their address parts looked up: for plain
// texts, nearly all, those of cut names and subjects alone, told without a
// call where there are none; else pkt_read_unusual_texts.
inline void pkt_warn_message_texts(PacketDiagnostics& diagnostics, const MessageHeader& message,
                                   AddressedText& from, AddressedText& to,
                                   AddressLookup from_lookup, AddressLookup to_lookup,
                                   MessageAddresses& addresses, const NodeAddress& packet_origin,
                                   const NodeAddress* packet_destination) noexcept {
  if (pkt_is_plain_party(from, from_lookup) && (!message.to || pkt_is_plain_party(to, to_lookup)))
    pkt_warn_cut_message_fields(diagnostics, message, from, to);
  else
    pkt_read_unusual_texts(diagnostics, message, from, to, from_lookup, to_lookup, addresses,
                           packet_origin, packet_destination);
}
