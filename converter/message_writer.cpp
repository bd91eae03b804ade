// A message's start and the rest of its text: the packed message record,
// its leading lines and its text.
#include "message_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "conversion_context.h"
#include "cut_field_warnings.h"
#include "decimal_text.h"
#include "interruption.h"
#include "message_count.h"
#include "message_parts.h"
#include "netmail_lines.h"
#include "output_packet.h"
#include "packet_dates.h"
#include "type2_bytes.h"
#include "type2_layout.h"

namespace {

constexpr std::uint16_t ATTR_PRIVATE = 0x0001;

namespace PackedMessage = type2_layout::PackedMessage;

// The record at its longest: the fixed bytes, the names and the subject at
// their widths.
constexpr std::size_t RECORD_MAX =
    PackedMessage::FIXED_SIZE + (USER_NAME_MAX + 1) * 2 + SUBJECT_MAX + 1;

// The record as it is built, ready to be written in one piece.
struct RecordBytes {
  std::array<unsigned char, RECORD_MAX> bytes{};
  std::size_t size = PackedMessage::FIXED_SIZE;

  void append_text(std::string_view text) noexcept {
    if (!text.empty()) std::memcpy(bytes.data() + size, text.data(), text.size());
    size += text.size();
    bytes[size++] = 0;
  }
};

// The name in front of the "@" of a From or To text, at most USER_NAME_MAX
// characters; `fallback` when the text has no name (absent, an address
// alone, or beginning with "@").
std::string_view user_name(const Text& text, std::string_view fallback) noexcept {
  if (!text || text->empty() || (*text)[0] == '@') return fallback;
  const std::size_t at = text->find('@');
  if (at == std::string::npos) return fallback;
  return std::string_view(*text).substr(0, std::min(at, USER_NAME_MAX));
}

bool is_private(const MessageHeader* message) noexcept {
  for (const ExtensionLine* line = message->extensions.get(); line; line = line->next.get())
    if (equal_ignoring_case(line->name, "PRIV")) return true;
  return false;
}

RecordBytes build_record(const ConversionContext* context, const MessageHeader* message) noexcept {
  namespace M = PackedMessage;
  RecordBytes record;
  unsigned char* bytes = record.bytes.data();
  const NodeAddress& origin = record_origin(context->message_addresses, context->orig_addr);
  const NodeAddress& destination =
      record_destination(context->message_addresses, context->pkt_dest_addr);
  put_u16(bytes, M::msg_type, 2);
  put_u16(bytes, M::orig_node, origin.node);
  put_u16(bytes, M::dest_node, destination.node);
  put_u16(bytes, M::orig_net, origin.net);
  put_u16(bytes, M::dest_net, destination.net);
  put_u16(bytes, M::attribute, is_private(message) ? ATTR_PRIVATE : 0);
  put_u16(bytes, M::cost, 0);
  // 19 characters and the NUL, which the zero field supplies.
  put_field(bytes, M::date_time, M::DATE_WIDTH - 1, pkt_date3_to_date2(message->date->c_str(), 1));
  record.append_text(user_name(message->to, "All"));
  record.append_text(user_name(message->from, "Sysop"));
  const std::string_view subject = message->subject ? *message->subject : std::string_view();
  record.append_text(subject.substr(0, SUBJECT_MAX));
  return record;
}

// Inlined: it is three copies into the buffer, cheaper than the call.
[[gnu::always_inline]] inline bool write_line(ConversionContext* out, std::string_view opening,
                                              std::string_view text) noexcept {
  return out_text(out, opening) && out_text(out, text) && out_text(out, "\r");
}

// The AREA line of conference mail, the MSGID and REPLY lines, the INTL,
// FMPT and TOPT lines of netmail, and one control line per additional header
// line.
bool write_leading_lines(ConversionContext* out, const PacketHeader* packet,
                         const MessageHeader* message) noexcept {
  // The packet's area wins over the message's own.
  const Text& area = packet->area ? packet->area : message->area;
  if (area && !write_line(out, "AREA: ", *area)) return false;

  const std::string& id = *message->id;
  if (id[0] == ' ') {
    // An ID with a leading blank names no origin: the From text's address
    // stands in front of it.
    if (!out_text(out, "\x01MSGID: ") || !out_text(out, pkt_after_at(message->from->c_str())) ||
        !write_line(out, "", id))
      return false;
  } else if (!write_line(out, "\x01MSGID: ", id)) {
    return false;
  }

  if (message->ref && !write_line(out, "\x01REPLY: ", *message->ref)) return false;

  if (!area) {
    char netmail_lines[NETMAIL_LINES_MAX];
    if (!out_text(out, format_netmail_lines(
                           record_origin(out->message_addresses, out->orig_addr),
                           record_destination(out->message_addresses, out->pkt_dest_addr),
                           message->extensions.get(), netmail_lines)))
      return false;
  }

  for (const ExtensionLine* line = message->extensions.get(); line; line = line->next.get()) {
    if (!out_text(out, "\x01") || !out_text(out, line->name)) return false;
    if (line->value &&
        (!out_text(out, extension_separator(line->name)) || !out_text(out, *line->value)))
      return false;
    if (!out_text(out, "\r")) return false;
  }
  return true;
}

// The chunk's text: its bytes less the NUL of a chunk that ends the message.
std::string_view chunk_text(const char* text, std::int16_t length) noexcept {
  std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (size > 0 && text[size - 1] == '\0') --size;
  return std::string_view(text, size);
}

std::int16_t stop_with_output_failure(const ConversionContext* context,
                                      PacketStatus* status) noexcept {
  *status = context->output_failure;
  return context->output_failure;
}

// The result that stops the processing after an interruption; the entry
// point ends the run by the signal, whatever the status.
constexpr std::int16_t STOP_FOR_SIGNAL = -1;

}  // namespace

std::int16_t begin_message(ConversionContext* context, const PacketHeader* packet,
                           const MessageHeader* message, char* text, std::int16_t length,
                           PacketStatus* status) {
  // After a failed write the conversion stops at the next message.
  if (out_failed(context)) return stop_with_output_failure(context, status);
  if (interruption_signal() != 0) {
    *status = PS_OK;
    return STOP_FOR_SIGNAL;
  }
  if (!message->from || !message->date || !message->id ||
      (!message->to && !is_conference_mail(packet, message))) {
    if (context->diagnostics != nullptr)
      context->diagnostics->failure("message %lld at byte %lld has neither a To line nor an area",
                                    static_cast<long long>(context->diagnostics->message_number()),
                                    static_cast<long long>(context->diagnostics->message_offset()));
    *status = PS_BAD_PKT_HEADER;
    return PS_BAD_PKT_HEADER;
  }
  *status = PS_OK;
  warn_cut_message_fields(context, message);

  context->message_addresses = parse_message_addresses(message);
  const RecordBytes record = build_record(context, message);
  out_begin_message(context);
  context->message_cut = false;
  if (!out_write(context, record.bytes.data(), record.size) ||
      !write_leading_lines(context, packet, message) ||
      !out_text(context, chunk_text(text, length)))
    return stop_with_output_failure(context, status);

  // The count and a CR, over the count before it; a count held at its
  // largest value is shown as it stands.
  const std::int32_t before = context->messages_written;
  pkt_count_message(context->messages_written);
  const std::string_view shown =
      context->messages_written != before ? context->progress.raise() : context->progress.text();
  fwrite_unlocked(shown.data(), 1, shown.size(), stdout);
  return 0;
}

std::int16_t write_message_text(ConversionContext* context, char* text, std::int16_t length,
                                PacketStatus* status) {
  *status = PS_OK;
  if (interruption_signal() != 0) {
    // The rest of the text is not read: the message is left out.
    context->message_cut = true;
    return STOP_FOR_SIGNAL;
  }
  if (!out_text(context, chunk_text(text, length)))
    return stop_with_output_failure(context, status);
  return 0;
}
