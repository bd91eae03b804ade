// The warnings about a message's From, To and Subject, and its refusal.
#include "message_warnings.h"

#include "address_forms.h"
#include "address_warnings.h"

namespace {

// A From or To text whose part behind its first "@" is no address may be
// an address alone in the usual form, "@Domain" and all, as
// pkt_parse_either_address reads it: then it names no user, and all of it
// is the address.
void read_address_alone(const std::string& text, AddressedText& split, AddressLookup& lookup,
                        NodeAddress* address, bool* parsed) noexcept {
  if (lookup.valid || split.address.size() == text.size()) return;
  AddressFindings findings{};
  if (pkt_parse_usual_address(text.data(), text.size(), address, &findings) != 0) return;
  split = AddressedText{std::string_view(), std::string_view(text)};
  lookup = AddressLookup{true, findings.wrapped_count != 0};
  *parsed = true;
}

}  // namespace

AddressLookup pkt_look_up_address(std::string_view part, NodeAddress* address) noexcept {
  AddressFindings findings{};
  const bool valid =
      pkt_parse_either_address_part(part.data(), part.size(), address, &findings) == 0;
  return AddressLookup{valid, valid && findings.wrapped_count != 0};
}

bool pkt_report_refused_message(PacketDiagnostics& diagnostics) noexcept {
  const PacketProgress& progress = diagnostics.progress();
  diagnostics.failure_at({PacketNoteKind::no_addressee, "To"}, progress.message_offset,
                         progress.message_number,
                         "message %lld at byte %lld has neither a To line nor an area",
                         static_cast<long long>(progress.message_number),
                         static_cast<long long>(progress.message_offset));
  return true;
}

void pkt_read_unusual_texts(PacketDiagnostics& diagnostics, const MessageHeader& message,
                            AddressedText& from, AddressedText& to, AddressLookup from_lookup,
                            AddressLookup to_lookup, MessageAddresses& addresses,
                            const NodeAddress& packet_origin,
                            const NodeAddress* packet_destination) noexcept {
  read_address_alone(*message.from, from, from_lookup, &addresses.origin, &addresses.origin_parsed);
  if (message.to)
    read_address_alone(*message.to, to, to_lookup, &addresses.destination,
                       &addresses.destination_parsed);
  pkt_warn_cut_message_fields(diagnostics, message, from, to);
  if (!pkt_is_plain_party(from, from_lookup))
    pkt_warn_message_address(diagnostics, AddressSource::MESSAGE_FROM, *message.from, from,
                             from_lookup.valid, &packet_origin);
  if (message.to && !pkt_is_plain_party(to, to_lookup))
    pkt_warn_message_address(diagnostics, AddressSource::MESSAGE_TO, *message.to, to,
                             to_lookup.valid, packet_destination);
}
