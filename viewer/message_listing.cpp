// The viewer's listing of each message: its header, then its text.
#include "message_listing.h"

#include <cstring>
#include <string>
#include <string_view>

#include "ascii_rules.h"
#include "attribute_names.h"
#include "decimal_text.h"
#include "display_line.h"
#include "header_listing.h"
#include "message_parties.h"
#include "node_address.h"
#include "text_helpers.h"
#include "text_layout.h"

namespace {

// Lists the date. A type 3 Date text is shown in pieces by position:
// YYYY/MM/DD HH:MM:SS, then whatever follows the fourteenth character; a
// piece cut by the end of a short text shows what exists of it. A type 2
// date field is shown as the date it stands for, in the same form, or as
// it stands where it reads as no date.
void list_date(Listing& listing, const MessageHeader* message) noexcept {
  listing.put("\nDate: ");
  if (message->from_type2) {
    const MessageDate date = pkt_message_date(*message);
    if (date.calendar) {
      char shown[CALENDAR_TEXT_LENGTH];
      pkt_write_calendar(*date.calendar, '/', ' ', shown);
      listing.put(shown, sizeof shown);
    } else if (date.written) {
      listing.put_field(date.written->data(), date.written->size());
    }
    return;
  }
  struct Piece {
    std::size_t offset;
    std::size_t width;
  };
  static constexpr Piece PIECES[] = {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};
  static constexpr char SEPARATORS[] = "// ::";
  const std::string_view date = pkt_text(message->date);
  for (std::size_t i = 0; i < std::size(PIECES); ++i) {
    if (i > 0) listing.put(SEPARATORS[i - 1]);
    if (PIECES[i].offset < date.size())
      listing.put_field(date.data() + PIECES[i].offset,
                        std::min(PIECES[i].width, date.size() - PIECES[i].offset));
  }
  if (date.size() > 14) listing.put_field(date.data() + 14, date.size() - 14);
}

// The addressee's name; for netmail of a type 2 packet, whose record is all
// that tells where it goes, the destination address behind it too: its To
// text is just that.
void list_addressee(Listing& listing, const PacketHeader* packet, const MessageHeader* message,
                    MessageDecoding* decoding) noexcept {
  if (const std::optional<std::string_view> name = pkt_addressee_name(*message)) {
    listing.put("\nTo:   ");
    list_text(listing, message->from_type2 ? std::string_view(pkt_text(message->to)) : *name,
              decoding);
  } else if (message->area || packet->area) {
    listing.put("\nTo:   All");
  } else {
    listing.put("\nNo To, no Area; damaged msg");
  }
}

// "Attr:" and the names of the bits that are set, in bit order, a blank
// before each.
void list_attribute(Listing& listing, std::uint16_t attribute) noexcept {
  listing.put("\nAttr:");
  for (unsigned bit = 0; bit < 16; ++bit) {
    if (!attribute_bit_set(attribute, bit)) continue;
    listing.put(' ');
    listing.put(ATTRIBUTE_NAMES[bit]);
  }
}

// A header line: its label, then the text as it stands, or decoded by
// `decoding` where it is not nullptr.
void list_line(Listing& listing, const char* label, const std::string& text,
               MessageDecoding* decoding = nullptr) noexcept {
  listing.put(label);
  list_text(listing, text, decoding);
}

void list_message_header(Listing& listing, std::int32_t message_number, const PacketHeader* packet,
                         const MessageHeader* message, MessageDecoding* decoding) noexcept {
  const char* from = pkt_text(message->from);
  char number[DECIMAL_DIGITS_MAX];
  listing.put("\n\n ** Message #");
  listing.put(number, pkt_write_decimal(static_cast<std::uint32_t>(message_number), number));
  listing.put(":\n\nFrom: ");
  list_text(listing, from, decoding);
  list_addressee(listing, packet, message, decoding);
  list_date(listing, message);
  if (message->subject) list_line(listing, "\nSubj: ", *message->subject, decoding);
  if (message->attribute != 0) list_attribute(listing, message->attribute);
  if (packet->area)
    list_line(listing, "\nArea: ", *packet->area);
  else if (message->area)
    list_line(listing, "\nArea: ", *message->area);
  else
    listing.put("\n**Netmail");
  const char* id = pkt_text(message->id);
  listing.put("\nID:   ");
  // The From text's address stands in front of an ID that names no origin.
  if (!pkt_id_names_origin(id)) listing.put_field(pkt_after_at(from));
  listing.put_field(id);
  if (message->ref) list_line(listing, "\nRef:  ", *message->ref);
  listing.put('\n');
  list_extensions(listing, message->extensions.get(), decoding);
  listing.put('\n');
}

// The chunk's display lines, of the text decoded where the run decodes the
// message.
void list_chunk(Listing& listing, TextLayout& layout, MessageDecoding* decoding, char* text,
                std::int16_t length) noexcept {
  if (text == nullptr || length <= 0) return;
  if (decoding == nullptr) {
    layout.list_chunk(listing, text, length);
    return;
  }
  decoding->list_text(listing, text, pkt_chunk_text(text, length).size());
}

// The run's decoding where it decodes the message in hand.
MessageDecoding* decoding_of_message(MessageDecoding* decoding) noexcept {
  return decoding != nullptr && decoding->decodes() ? decoding : nullptr;
}

// Where memory ran out for the decoding, nothing of what the hook gathered
// is written: the listing ends with what it wrote before.
void drop_if_failed(Listing& listing, const MessageDecoding* decoding) noexcept {
  if (decoding != nullptr && decoding->failed()) listing.discard();
}

}  // namespace

void list_message_start(TextLayout& layout, MessageDecoding* decoding, std::int32_t number,
                        const PacketHeader* packet, const MessageHeader* message, char* text,
                        std::int16_t length) noexcept {
  Listing listing(layout.form());
  if (decoding != nullptr) decoding->begin_message(*message);
  MessageDecoding* const decoded = decoding_of_message(decoding);
  list_message_header(listing, number, packet, message, decoded);
  list_chunk(listing, layout, decoded, text, length);
  drop_if_failed(listing, decoding);
}

void list_message_text(TextLayout& layout, MessageDecoding* decoding, char* text,
                       std::int16_t length) noexcept {
  Listing listing(layout.form());
  list_chunk(listing, layout, decoding_of_message(decoding), text, length);
  drop_if_failed(listing, decoding);
}

void list_message_end(TextLayout& layout, MessageDecoding* decoding) noexcept {
  Listing listing(layout.form());
  if (MessageDecoding* const decoded = decoding_of_message(decoding))
    decoded->end_text(listing);
  else
    layout.finish(listing);
  drop_if_failed(listing, decoding);
}
