// A message's parties and date, read once for every output form.
#include "message_parties.h"

#include "address_forms.h"

namespace {

std::optional<std::string_view> view_of(const Text& text) noexcept {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

MessageParty pkt_type3_party(const Text& text) noexcept {
  if (!text) return {};
  NodeAddress parsed{};
  if (pkt_parse_either_address(text->c_str(), &parsed, nullptr) != 0)
    return {pkt_party_name(text, false, 0), std::nullopt};
  return {pkt_party_name(text, false, 0), parsed};
}

MessageParties pkt_message_parties(const MessageHeader& message) noexcept {
  if (!message.from_type2)
    return {pkt_type3_party(message.from), pkt_type3_party(message.to), std::nullopt, std::nullopt};
  const Type2MessageFields& fields = message.type2;
  return {{pkt_sender_name(message), fields.from_address},
          {pkt_addressee_name(message), fields.to_address},
          fields.record_origin,
          fields.record_destination};
}

MessageDate pkt_message_date(const MessageHeader& message) noexcept {
  if (message.from_type2) return {view_of(message.date), message.type2.date};
  return {view_of(message.date),
          message.date ? pkt_date3_calendar(message.date->c_str()) : std::nullopt};
}
