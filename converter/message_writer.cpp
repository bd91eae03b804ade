// A message's start and the rest of its text: the packed message record,
// its leading lines and its text.
#include "message_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "addressed_text.h"
#include "ascii_rules.h"
#include "byte_words.h"
#include "conversion_context.h"
#include "cut_field_warnings.h"
#include "date_warnings.h"
#include "decimal_text.h"
#include "interruption.h"
#include "message_addresses.h"
#include "message_warnings.h"
#include "netmail_lines.h"
#include "packet_dates.h"
#include "text_helpers.h"
#include "type2_bytes.h"
#include "type2_layout.h"

namespace {

constexpr std::uint16_t ATTR_PRIVATE = 0x0001;

namespace PackedMessage = type2_layout::PackedMessage;

// Where a message's first bytes go. One writer feeds them all: Counted adds
// up their size, InPlace puts them into the buffer's room when that holds
// them all (nearly always), Streamed hands them over piece by piece where it
// does not, so that the buffer is written out in between.
class Counted {
 public:
  void put(std::string_view piece) noexcept { size_ += piece.size(); }
  std::size_t size() const noexcept { return size_; }

 private:
  std::size_t size_ = 0;
};

class InPlace {
 public:
  explicit InPlace(unsigned char* at) noexcept : at_(at) {}
  // Short pieces, most of a message's, are copied without a call.
  void put(std::string_view piece) noexcept {
    pkt_copy_bytes(at_, piece.data(), piece.size());
    at_ += piece.size();
  }

 private:
  unsigned char* at_;
};

class Streamed {
 public:
  explicit Streamed(OutputPacket& output) noexcept : output_(output) {}
  // Nothing more is handed over once a write has failed.
  void put(std::string_view piece) noexcept { written_ = written_ && output_.write(piece); }
  bool written() const noexcept { return written_; }

 private:
  OutputPacket& output_;
  bool written_ = true;
};

constexpr std::string_view NUL("\0", 1);

// The name of a From or To text, at most USER_NAME_MAX characters;
// `fallback` when the text has none (absent, an address alone, or beginning
// with "@").
std::string_view user_name(const AddressedText& text, std::string_view fallback) noexcept {
  if (text.name.empty()) return fallback;
  return std::string_view(text.name.data(), std::min(text.name.size(), USER_NAME_MAX));
}

// The constant parts of the leading lines.
constexpr std::string_view AREA_OPEN("AREA: ");
constexpr std::string_view MSGID_OPEN("\x01MSGID: ");
constexpr std::string_view REPLY_OPEN("\x01REPLY: ");

// The bytes of a message's start that are put together before they are
// written: the fixed part of the record and the netmail lines.
struct StartBytes {
  unsigned char fixed[PackedMessage::FIXED_SIZE] = {};
  char netmail[NETMAIL_LINES_MAX];
};

// A message's record, leading lines and first chunk, each part worked out
// once, and their size. It holds views only: the bytes put together live in
// a StartBytes, so that nothing of it is handed to a call and its views can
// stay in registers while the bytes are stored.
class MessageStart {
 public:
  MessageStart(const ConversionContext* context, const PacketHeader* packet,
               const MessageHeader* message, const AddressedText& from, const AddressedText& to,
               const char* text, std::int16_t length, StartBytes& bytes) noexcept
      : message_(message),
        // The packet's area wins over the message's own.
        area_(packet->area ? packet->area : message->area),
        fixed_(bytes.fixed),
        to_name_(user_name(to, "All")),
        from_name_(user_name(from, "Sysop")),
        subject_(message->subject
                     ? std::string_view(message->subject->data(),
                                        std::min(message->subject->size(), SUBJECT_MAX))
                     : std::string_view("")),
        text_(pkt_chunk_text(text, length)) {
    namespace M = PackedMessage;
    const NodeAddress& origin = pkt_record_origin(context->message, context->orig_addr);
    const NodeAddress& destination =
        pkt_record_destination(context->message, context->pkt_dest_addr);
    // A PRIV line makes the message private.
    bool is_private = false;
    for (const ExtensionLine* line = message->extensions.get(); line; line = line->next.get())
      is_private = is_private || pkt_same_ascii_name(line->name, "PRIV");
    unsigned char* const fixed = bytes.fixed;
    put_u16(fixed, M::msg_type, 2);
    put_u16(fixed, M::orig_node, origin.node);
    put_u16(fixed, M::dest_node, destination.node);
    put_u16(fixed, M::orig_net, origin.net);
    put_u16(fixed, M::dest_net, destination.net);
    put_u16(fixed, M::attribute, is_private ? ATTR_PRIVATE : 0);
    put_u16(fixed, M::cost, 0);
    // The date's characters, always as many; the zero field supplies the NUL.
    static_assert(M::DATE_WIDTH == DATE2_LENGTH + 1);
    char* const date2 = reinterpret_cast<char*>(fixed + M::date_time);
    pkt_warn_odd_date(
        context->diagnostics,
        pkt_date3_to_date2_checked_at(message->date->data(), message->date->size(), 1, date2),
        date2);
    // The From text's address stands in front of an ID that names no
    // origin.
    if (!pkt_id_names_origin(message->id->c_str())) id_origin_ = from.address;
    if (!area_)
      netmail_lines_ =
          format_netmail_lines(origin, destination, message->extensions.get(), bytes.netmail);
    Counted counted;
    write(counted);
    size_ = counted.size();
  }

  // The bytes that write() hands over.
  std::size_t size() const noexcept { return size_; }

  // The packed record; then the AREA line of conference mail, the MSGID and
  // REPLY lines, the INTL, FMPT and TOPT lines of netmail, and one control
  // line per additional header line; then the chunk.
  // Inlined into its caller, where the writer's place can be held in a
  // register: not so, every byte stored might be the place itself.
  template <typename Sink>
  [[gnu::always_inline]] void write(Sink& sink) const noexcept {
    sink.put(std::string_view(reinterpret_cast<const char*>(fixed_), PackedMessage::FIXED_SIZE));
    sink.put(to_name_);
    sink.put(NUL);
    sink.put(from_name_);
    sink.put(NUL);
    sink.put(subject_);
    sink.put(NUL);
    if (area_) {
      sink.put(AREA_OPEN);
      sink.put(*area_);
      sink.put("\r");
    }
    sink.put(MSGID_OPEN);
    if (!id_origin_.empty()) sink.put(id_origin_);
    sink.put(*message_->id);
    sink.put("\r");
    if (message_->ref) {
      sink.put(REPLY_OPEN);
      sink.put(*message_->ref);
      sink.put("\r");
    }
    if (!area_) sink.put(netmail_lines_);
    for (const ExtensionLine* line = message_->extensions.get(); line; line = line->next.get()) {
      sink.put("\x01");
      sink.put(line->name);
      if (line->value) {
        sink.put(extension_separator(line->name));
        sink.put(*line->value);
      }
      sink.put("\r");
    }
    sink.put(text_);
  }

 private:
  const MessageHeader* message_;
  const Text& area_;
  const unsigned char* fixed_;
  std::string_view to_name_;
  std::string_view from_name_;
  std::string_view subject_;
  std::string_view id_origin_ = "";
  std::string_view netmail_lines_ = "";
  std::string_view text_;
  std::size_t size_ = 0;
};

// Writes the message's start into the buffer's room, or through
// OutputPacket::write where it does not fit. False when a write failed.
[[gnu::always_inline]] inline bool write_start(OutputPacket& output,
                                               const MessageStart& start) noexcept {
  if (unsigned char* room = output.room(start.size())) {
    InPlace in_place(room);
    start.write(in_place);
    output.commit(start.size());
    return true;
  }
  Streamed streamed(output);
  start.write(streamed);
  return streamed.written();
}

std::int16_t stop_with_output_failure(const ConversionContext* context,
                                      PacketStatus* status) noexcept {
  *status = context->output.failure();
  return context->output.failure();
}

// The result that stops the processing after an interruption; the entry
// point ends the run by the signal, whatever the status.
constexpr std::int16_t STOP_FOR_SIGNAL = -1;

}  // namespace

std::int16_t begin_message(ConversionContext* context, const PacketHeader* packet,
                           const MessageHeader* message, char* text, std::int16_t length,
                           PacketStatus* status) {
  // After a failed write the conversion stops at the next message.
  if (context->output.failed()) return stop_with_output_failure(context, status);
  if (interruption_signal() != 0) {
    *status = PS_OK;
    return STOP_FOR_SIGNAL;
  }
  if (pkt_refuse_message(context->diagnostics, *packet, *message)) {
    // The report's errno: no system call failed.
    errno = 0;
    *status = PS_BAD_PKT_HEADER;
    return PS_BAD_PKT_HEADER;
  }
  *status = PS_OK;

  // The From and To texts are split once, for the names, the addresses and
  // the origin of an ID that names none.
  AddressedText from = pkt_split_at_at(*message->from);
  AddressedText to = message->to ? pkt_split_at_at(*message->to) : AddressedText{};
  MessageAddresses& addresses = context->message;
  const AddressLookup from_lookup = context->address_cache.parse(from.address, &addresses.origin);
  addresses.origin_parsed = from_lookup.valid;
  AddressLookup to_lookup{false, false};
  if (message->to) {
    to_lookup = context->address_cache.parse(to.address, &addresses.destination);
    addresses.destination_parsed = to_lookup.valid;
  } else {
    addresses.destination = NodeAddress{};
    addresses.destination_parsed = false;
  }
  pkt_warn_message_texts(context->diagnostics, *message, from, to, from_lookup, to_lookup,
                         addresses, context->orig_addr, &context->pkt_dest_addr);
  StartBytes bytes;
  const MessageStart start(context, packet, message, from, to, text, length, bytes);
  context->output.begin_message();
  if (!write_start(context->output, start)) return stop_with_output_failure(context, status);

  // The count and a CR, over the count before it; a count held at its
  // largest value is shown as it stands. The counts are queued and handed
  // to the stream a few thousand bytes at a time, and at the end of the
  // conversion.
  if (!context->progress_count.queue(
          static_cast<std::uint64_t>(context->progress.messages_delivered)))
    context->progress_count.show(stdout);
  return 0;
}

std::int16_t write_message_text(ConversionContext* context, char* text, std::int16_t length,
                                PacketStatus* status) {
  *status = PS_OK;
  // The rest of the text is not read: the message is left out, since
  // on_message_end sees the same signal.
  if (interruption_signal() != 0) return STOP_FOR_SIGNAL;
  if (!context->output.write(pkt_chunk_text(text, length)))
    return stop_with_output_failure(context, status);
  return 0;
}
