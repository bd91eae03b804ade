// The processing loop: one packet from open to close, through the hooks.
#include "packet_loop.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "ascii_rules.h"
#include "header_room.h"
#include "packet_reader.h"
#include "stop_request.h"
#include "type2_reader.h"

namespace {

// Which packets warn of a text that the end of the file cuts short: a type
// 3 text ends with a NUL, a type 2 text may run to the end of the file.
enum class CutTexts { warned, silent };

// Tells, of the message whose text ended with a chunk of `length` bytes
// and no NUL, that it met the end of the file: a read gives fewer bytes
// than asked only there. Not so where a read failed or was stopped, or a
// full chunk ended a text that a hook ended early. A warning where
// `cut_texts` asks for one; the observer, where the run has one, is told
// where the file ends.
void report_cut_text(PacketDiagnostics& report, CutTexts cut_texts, FileHandle handle,
                     std::int16_t length, PacketStatus status) noexcept {
  if (length >= TEXT_CHUNK_SIZE || status != PS_OK || pkt_stop_requested()) return;
  if (PacketObserver* observer = report.observer()) observer->text_cut(host_tell(handle));
  if (cut_texts == CutTexts::warned)
    report.message_warning({PacketNoteKind::text_without_nul, "text"},
                           "the file ends inside its text; the packet may be cut short");
}

// Hands one message, whose first chunk is in `text`, to the hooks. False
// when on_message_start stopped the processing.
bool deliver_message(const PacketHooks& hooks, void* context, FileHandle handle,
                     const PacketHeader* packet, const MessageHeader* message, char* text,
                     std::int16_t length, PacketStatus* status, PacketDiagnostics& report,
                     CutTexts cut_texts) noexcept {
  if (hooks.on_message_start(context, packet, message, text, length, status) != 0) return false;
  while (length == TEXT_CHUNK_SIZE && !pkt_chunk_ends_text(text, length)) {
    length = pkt_read_text(handle, text, TEXT_CHUNK_SIZE, status);
    if (*status != PS_OK || length == 0) break;
    if (hooks.on_message_text(context, packet, message, text, length, status) != 0) break;
  }
  if (!pkt_chunk_ends_text(text, length))
    report_cut_text(report, cut_texts, handle, length, *status);
  if (hooks.on_message_end != nullptr) hooks.on_message_end(context, packet, message);
  return true;
}

// Reads and hands over the messages until the packet ends or a hook or the
// reader stops the processing, counting those delivered in the run's
// progress. `read_message_start` reads the next header as
// pkt_read_msg_header does and, where it returns one, the first chunk of
// its text into `text` as pkt_read_text does, with that chunk's length and
// status. A text that the end of the file cuts short is reported where
// `cut_texts` asks for it.
// Tells the observer, where the run has one, where the first chunk that
// was just read, `length` bytes, begins.
void show_text_start(FileHandle handle, PacketDiagnostics& report, const MessageHeaderPtr& message,
                     std::int16_t length, PacketStatus status) noexcept {
  PacketObserver* observer = report.observer();
  if (observer == nullptr || !message || status != PS_OK || length <= 0) return;
  observer->text_begins(host_tell(handle) - length);
}

template <typename ReadMessageStart>
void process_messages(const PacketHooks& hooks, void* context, FileHandle handle,
                      const PacketHeader* packet, char* text, PacketStatus* status,
                      PacketDiagnostics& report, CutTexts cut_texts,
                      ReadMessageStart read_message_start) noexcept {
  MessageHeaderPtr message;
  for (;;) {
    std::int16_t length = 0;
    message = read_message_start(handle, std::move(message), &length, status);
    show_text_start(handle, report, message, length, *status);
    if (*status != PS_OK || !message) return;
    if (hooks.filter_message(context, message.get(), status) != 0) {
      *status = PS_OK;
      if (!pkt_chunk_ends_text(text, length) && pkt_skip_message(handle, status) == -1) return;
      continue;
    }
    if (length == 0) {  // nothing was left in the file
      report_cut_text(report, cut_texts, handle, length, *status);
      continue;
    }
    report.progress().deliver_message();
    if (!deliver_message(hooks, context, handle, packet, message.get(), text, length, status,
                         report, cut_texts))
      return;
  }
}

// The messages of a type 3 packet.
void process_type3(const PacketHooks& hooks, void* context, FileHandle handle,
                   const char* packet_name, char* text, PacketStatus* status,
                   PacketDiagnostics& report) noexcept {
  const PacketHeaderPtr packet = pkt_read_header(handle, nullptr, status, &report);
  if (!packet || hooks.on_packet_header(context, packet_name, packet.get(), status) != 0) return;
  // The room that one message header leaves is kept for the next.
  HeaderRoom room;
  process_messages(hooks, context, handle, packet.get(), text, status, report, CutTexts::warned,
                   [&hooks, context, &report, &room, text](
                       FileHandle file, MessageHeaderPtr previous, std::int16_t* length,
                       PacketStatus* message_status) noexcept {
                     std::int64_t early_end = -1;
                     MessageHeaderPtr message =
                         pkt_read_msg_start_in(file, std::move(previous), room, text, length,
                                               message_status, &report, &early_end);
                     if (early_end >= 0) {
                       if (hooks.on_packet_end != nullptr) hooks.on_packet_end(context);
                       pkt_report_early_end(file, early_end, &report);
                     }
                     return message;
                   });
}

// The header and messages of a type 2 packet, through the same hooks.
void process_type2(const PacketHooks& hooks, void* context, FileHandle handle,
                   const char* packet_name, char* text, PacketStatus* status,
                   PacketDiagnostics& report) noexcept {
  Type2Packet type2{&report, {}};
  const PacketHeaderPtr packet = pkt_read_type2_header(handle, &type2, status);
  if (!packet || hooks.on_packet_header(context, packet_name, packet.get(), status) != 0) return;
  process_messages(
      hooks, context, handle, packet.get(), text, status, report, CutTexts::silent,
      [&type2, text](FileHandle file, MessageHeaderPtr previous, std::int16_t* length,
                     PacketStatus* message_status) noexcept {
        MessageHeaderPtr message =
            pkt_read_type2_msg_header(file, &type2, std::move(previous), message_status);
        if (*message_status == PS_OK && message)
          *length = pkt_read_type2_first_chunk(file, &type2, text, TEXT_CHUNK_SIZE, message_status);
        return message;
      });
}

}  // namespace

std::int32_t pkt_process_with(const PacketHooks& hooks, void* context, const char* packet_name,
                              PacketStatus* status, PacketDiagnostics& report,
                              PacketFormats formats) noexcept {
  *status = PS_OK;
  PacketProgress& progress = report.progress();
  progress = PacketProgress{};
  std::unique_ptr<char[]> text(new (std::nothrow) char[TEXT_CHUNK_SIZE + 1]);
  if (!text) {
    *status = PS_NO_MEMORY;
    report.failure("out of memory");
    return 0;
  }
  const FileHandle handle = pkt_open(NO_FILE, packet_name, status, &report);
  if (handle == NO_FILE) return 0;
  if (formats == PacketFormats::type3_and_type2 && pkt_is_type2_packet(handle))
    process_type2(hooks, context, handle, packet_name, text.get(), status, report);
  else
    process_type3(hooks, context, handle, packet_name, text.get(), status, report);
  // A read that a stop request cut short failed for the program that
  // asked, which reports the stop.
  const int error = host_read_error(handle);
  if (error != 0 && !pkt_stop_requested()) report.failure("read failed: %s", std::strerror(error));
  if (host_close(handle) != 0) report.failure("close failed: %s", std::strerror(errno));
  // The error report that may follow prints errno: a failed read's own.
  if (*status == PS_READ_ERROR && error != 0) errno = error;
  return progress.messages_delivered;
}

std::int32_t pkt_process_with(const PacketHooks& hooks, void* context, const char* packet_name,
                              PacketStatus* status) noexcept {
  PacketDiagnostics silent;
  return pkt_process_with(hooks, context, packet_name, status, silent);
}
