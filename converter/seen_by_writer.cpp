// A message's end: the SEEN-BY line that closes the text of conference mail.
#include "seen_by_writer.h"

#include <cstring>
#include <string_view>

#include "conference_mail.h"
#include "conversion_context.h"
#include "decimal_text.h"
#include "interruption.h"
#include "seen_by_items.h"

namespace {

// "\rSEEN-BY:", five items of at most 12 bytes (" 65535/65535"), "\r".
constexpr std::size_t SEEN_BY_MAX = 9 + 5 * 12 + 1;

// The line is written item by item at a place that each step hands on, so
// that the place stays in a register: held in an object, it would be read
// back after every byte stored, any of which might be the place itself.
// "\rSEEN-BY:", then the items; at most five are added (two origins, three
// destinations), so the line always fits SEEN_BY_MAX bytes. Tossers know the
// line only with its colon.
constexpr std::string_view LINE_OPEN("\rSEEN-BY:");

char* put(char* at, std::string_view piece) noexcept {
  std::memcpy(at, piece.data(), piece.size());
  return at + piece.size();
}

// The item's whole array is copied, the size of the copy fixed, and the line
// grows by its bytes: the line has room for five items at their longest.
char* put(char* at, const SeenByItem& item) noexcept {
  std::memcpy(at, item.text, sizeof item.text);
  return at + item.size;
}

// Formatted straight into the line: the message's own addresses differ from
// message to message. Each number has the room of its longest, five digits,
// in the line's size.
char* put(char* at, const NodeAddress& address) noexcept {
  static_assert(ADDRESS_NUMBER_ROOM == 5);
  *at++ = ' ';
  at += pkt_write_address_number(address.net, at);
  *at++ = '/';
  return at + pkt_write_address_number(address.node, at);
}

// Only net and node count; zone, point and domain are not compared.
bool same_pair(const NodeAddress& a, const NodeAddress& b) noexcept {
  return a.net == b.net && a.node == b.node;
}

const SeenByItems& packet_items(ConversionContext* context) noexcept {
  SeenByItems& items = context->seen_by_items;
  if (!items.ready) {
    items.packet_origin = make_seen_by_item(context->orig_addr);
    items.packet_destination = make_seen_by_item(context->pkt_dest_addr);
    items.command_line = make_seen_by_item(context->dest_addr);
    items.command_line_apart = !same_pair(context->dest_addr, context->pkt_dest_addr);
    items.ready = true;
  }
  return items;
}

char* put_origins(char* at, const ConversionContext* context, const SeenByItems& items) noexcept {
  if (!context->message.origin_parsed) return put(at, items.packet_origin);
  const NodeAddress& origin = context->message.origin;
  at = put(at, origin);
  if (!same_pair(context->orig_addr, origin)) at = put(at, items.packet_origin);
  return at;
}

char* put_destinations(char* at, const ConversionContext* context,
                       const SeenByItems& items) noexcept {
  const NodeAddress& destination = context->message.destination;
  if (!context->message.destination_parsed) {
    at = put(at, items.packet_destination);
    if (items.command_line_apart) at = put(at, items.command_line);
    return at;
  }
  at = put(at, destination);
  if (!same_pair(context->pkt_dest_addr, destination)) at = put(at, items.packet_destination);
  if (items.command_line_apart && !same_pair(context->dest_addr, destination))
    at = put(at, items.command_line);
  return at;
}

// Writes the line at `text`, which has room for SEEN_BY_MAX bytes, with the
// message's addresses as begin_message parsed them; yields its size.
std::size_t write_line(char* text, ConversionContext* context) noexcept {
  const SeenByItems& items = packet_items(context);
  char* at = put(text, LINE_OPEN);
  at = put_origins(at, context, items);
  at = put_destinations(at, context, items);
  *at++ = '\r';
  return static_cast<std::size_t>(at - text);
}

}  // namespace

void end_message(ConversionContext* context, const PacketHeader* packet,
                 const MessageHeader* message) {
  // A message cut short by an interruption is left out whole: its text in
  // the converter's hands or the toolkit's.
  OutputPacket& output = context->output;
  if (interruption_signal() != 0 || output.failed()) return;
  if (pkt_is_conference_mail(packet, message)) {
    // Straight into the buffer where its room holds the longest line.
    if (unsigned char* room = output.room(SEEN_BY_MAX)) {
      output.commit(write_line(reinterpret_cast<char*>(room), context));
    } else {
      char text[SEEN_BY_MAX];
      if (!output.write(std::string_view(text, write_line(text, context)))) return;
    }
  }
  // A failure is kept for begin_message, which stops at the next message.
  output.end_message();
}
