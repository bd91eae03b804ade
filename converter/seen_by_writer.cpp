// A message's end: the SEEN-BY line that closes the text of conference mail.
#include "seen_by_writer.h"

#include <cstring>
#include <string_view>

#include "conversion_context.h"
#include "decimal_text.h"
#include "message_parts.h"
#include "output_packet.h"
#include "seen_by_items.h"

namespace {

// "\rSEEN-BY:", five items of at most 12 bytes (" 65535/65535"), "\r".
constexpr std::size_t SEEN_BY_MAX = 9 + 5 * 12 + 1;

// The items of the line, in the order they are written, at `text`, which
// has room for SEEN_BY_MAX bytes. At most five are added (two origins,
// three destinations), so the line always fits.
class SeenByLine {
 public:
  // Tossers know the line only with its colon.
  explicit SeenByLine(char* text) noexcept : text_(text), end_(text) { append("\rSEEN-BY:"); }

  // The item's whole array is copied, the size of the copy fixed, and the
  // line grows by its bytes: the line has room for five items at their
  // longest.
  void add(const SeenByItem& item) noexcept {
    std::memcpy(end_, item.text, sizeof item.text);
    end_ += item.size;
  }
  // Formatted straight into the line: the message's own addresses differ
  // from message to message.
  void add(const NodeAddress& address) noexcept {
    *end_++ = ' ';
    end_ += pkt_write_decimal(address.net, end_);
    *end_++ = '/';
    end_ += pkt_write_decimal(address.node, end_);
  }
  void finish() noexcept { append("\r"); }

  std::string_view text() const noexcept {
    return std::string_view(text_, static_cast<std::size_t>(end_ - text_));
  }

 private:
  void append(std::string_view piece) noexcept {
    std::memcpy(end_, piece.data(), piece.size());
    end_ += piece.size();
  }

  char* text_;
  char* end_;
};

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

void add_origins(SeenByLine& line, const ConversionContext* context,
                 const SeenByItems& items) noexcept {
  if (!context->message_addresses.origin_parsed) {
    line.add(items.packet_origin);
    return;
  }
  const NodeAddress& origin = context->message_addresses.origin;
  line.add(origin);
  if (!same_pair(context->orig_addr, origin)) line.add(items.packet_origin);
}

void add_destinations(SeenByLine& line, const ConversionContext* context,
                      const SeenByItems& items) noexcept {
  const NodeAddress& destination = context->message_addresses.destination;
  if (!context->message_addresses.destination_parsed) {
    line.add(items.packet_destination);
    if (items.command_line_apart) line.add(items.command_line);
    return;
  }
  line.add(destination);
  if (!same_pair(context->pkt_dest_addr, destination)) line.add(items.packet_destination);
  if (items.command_line_apart && !same_pair(context->dest_addr, destination))
    line.add(items.command_line);
}

// The message's addresses as begin_message parsed them.
void write_line(SeenByLine& line, ConversionContext* context) noexcept {
  const SeenByItems& items = packet_items(context);
  add_origins(line, context, items);
  add_destinations(line, context, items);
  line.finish();
}

}  // namespace

void end_message(ConversionContext* context, const PacketHeader* packet,
                 const MessageHeader* message) {
  // A message cut short by an interruption is left out whole.
  if (context->message_cut || out_failed(context)) return;
  if (is_conference_mail(packet, message)) {
    // Straight into the buffer where its room holds the longest line.
    if (unsigned char* room = out_room(context, SEEN_BY_MAX)) {
      SeenByLine line(reinterpret_cast<char*>(room));
      write_line(line, context);
      out_commit(context, line.text().size());
    } else {
      char text[SEEN_BY_MAX];
      SeenByLine line(text);
      write_line(line, context);
      if (!out_text(context, line.text())) return;
    }
  }
  // A failure is kept for begin_message, which stops at the next message.
  out_end_message(context);
}
