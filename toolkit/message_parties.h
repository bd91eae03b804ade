// A message's sender and addressee, each as a name and a node address, and
// its date as written and as a calendar date: the one reading of them for
// every program and every output form, from a type 3 or a type 2 packet.
#pragma once

#include <optional>
#include <string_view>

#include "node_address.h"
#include "packet_dates.h"
#include "packet_records.h"

// One end of a message, or of a packet.
struct MessageParty {
  // The name; none where the header has no such text (a type 3 To line
  // left empty), empty where the text has none in front of its "@".
  std::optional<std::string_view> name;
  // The node address; none where the text gives none, and for the
  // addressee of conference mail of a type 2 packet.
  std::optional<NodeAddress> address;
};

// A From or To text of a type 3 packet read as the text of a party: the name
// up to its first "@" (all of the text where it holds none), and the address
// that pkt_parse_either_address reads from it, the address that tarvik
// routes the message by. The name lies in the text, which must outlive it.
MessageParty pkt_type3_party(const Text& text) noexcept;

// A message's sender and addressee, and the nodes that its record names.
struct MessageParties {
  MessageParty from;
  MessageParty to;
  // The record's own origin and destination nodes (type 2): for conference
  // mail the node that sent it on and the next one on its way. None in a
  // type 3 packet.
  std::optional<NodeAddress> record_origin;
  std::optional<NodeAddress> record_destination;
};

// The parties of `message`, whose texts they point into: of a type 3
// message its From and To texts read by pkt_type3_party, when asked, since
// most runs show the texts alone; of a type 2 message what its reader read
// from the record, its control lines and its text.
MessageParties pkt_message_parties(const MessageHeader& message) noexcept;

// The name of a party whose text is `text` in a message of a type 3 packet
// (up to its first "@"), or of a type 2 packet (`from_type2`, its first
// `type2_length` characters): the name of pkt_type3_party and
// pkt_message_parties. Inlined, for a form that shows the texts and their
// names alone, without reading any address.
inline std::optional<std::string_view> pkt_party_name(const Text& text, bool from_type2,
                                                      std::size_t type2_length) noexcept {
  // A packed message always has both names, maybe empty: an empty To name
  // of conference mail leaves the To text absent.
  if (!text) return from_type2 ? std::optional<std::string_view>("") : std::nullopt;
  const std::string_view whole(*text);
  return whole.substr(0, from_type2 ? type2_length : whole.find('@'));
}

// The names of a message's sender and addressee as pkt_message_parties
// gives them.
inline std::optional<std::string_view> pkt_sender_name(const MessageHeader& message) noexcept {
  return pkt_party_name(message.from, message.from_type2, message.type2.from_name_length);
}
inline std::optional<std::string_view> pkt_addressee_name(const MessageHeader& message) noexcept {
  return pkt_party_name(message.to, message.from_type2, message.type2.to_name_length);
}

// A message's date.
struct MessageDate {
  // As the packet wrote it: the Date line of a type 3 header, the date
  // field of a packed message; none where the field is empty.
  std::optional<std::string_view> written;
  // What it stands for (pkt_date3_calendar, pkt_type2_calendar); none where
  // it reads as no date.
  std::optional<PacketCalendar> calendar;
};

// The date of `message`, whose text it points into.
MessageDate pkt_message_date(const MessageHeader& message) noexcept;
