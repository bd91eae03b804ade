// The viewer's listing of each message: its header, then its text.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "display_line.h"
#include "packet_hooks.h"
#include "viewer_hooks.h"

namespace {

// Number of the message being listed; the first is 1.
std::int32_t message_number = 0;

// The part of a text behind its first "@", or all of it when it holds none.
const char* after_at(const char* text) noexcept {
  const char* at = std::strchr(text, '@');
  return at != nullptr ? at + 1 : text;
}

// Prints the date text in pieces by position: YYYY/MM/DD HH:MM:SS, then
// whatever follows the fourteenth character. A piece cut by the end of a
// short text shows what exists of it.
void print_date(std::string_view date) noexcept {
  struct Piece {
    std::size_t offset;
    std::size_t width;
  };
  static constexpr Piece PIECES[] = {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};
  static constexpr char SEPARATORS[] = "// ::";
  std::fputs("\nDate: ", stdout);
  for (std::size_t i = 0; i < std::size(PIECES); ++i) {
    if (i > 0) std::fputc(SEPARATORS[i - 1], stdout);
    if (PIECES[i].offset < date.size())
      std::fwrite(date.data() + PIECES[i].offset, 1,
                  std::min(PIECES[i].width, date.size() - PIECES[i].offset), stdout);
  }
  if (date.size() > 14) std::fwrite(date.data() + 14, 1, date.size() - 14, stdout);
}

void print_addressee(const PacketHeader* packet, const MessageHeader* message) noexcept {
  if (message->to) {
    const std::string& to = *message->to;
    std::fputs("\nTo:   ", stdout);
    std::fwrite(to.data(), 1, std::min(to.find('@'), to.size()), stdout);
  } else if (message->area || packet->area) {
    std::fputs("\nTo:   All", stdout);
  } else {
    std::fputs("\nNo To, no Area; damaged msg", stdout);
  }
}

void print_message_header(const PacketHeader* packet, const MessageHeader* message) noexcept {
  const char* from = pkt_text(message->from);
  std::printf("\n\n ** Message #%ld:\n", static_cast<long>(message_number));
  std::printf("\nFrom: %s", from);
  print_addressee(packet, message);
  print_date(pkt_text(message->date));
  if (message->subject) std::printf("\nSubj: %s", message->subject->c_str());
  if (packet->area)
    std::printf("\nArea: %s", packet->area->c_str());
  else if (message->area)
    std::printf("\nArea: %s", message->area->c_str());
  else
    std::fputs("\n**Netmail", stdout);
  const char* id = pkt_text(message->id);
  if (id[0] == ' ')
    std::printf("\nID:   %s%s", after_at(from), id);
  else
    std::printf("\nID:   %s", id);
  if (message->ref) std::printf("\nRef:  %s", message->ref->c_str());
  std::fputc('\n', stdout);
  print_extensions(message->extensions.get());
  std::fputc('\n', stdout);
}

}  // namespace

void list_text(char* text, std::int16_t length) noexcept {
  text[length] = '\0';
  const char* cursor = text;
  while (*cursor != '\0') {
    const char* line = next_display_line(&cursor, DISPLAY_WIDTH);
    const std::size_t size = std::strlen(line);
    std::fwrite(line, 1, size, stdout);
    if (size < DISPLAY_WIDTH) std::fputc('\n', stdout);
  }
}

std::int16_t on_message_start(void*, const PacketHeader* packet, const MessageHeader* message,
                              char* text, std::int16_t length, PacketStatus* status) {
  *status = PS_OK;
  ++message_number;
  print_message_header(packet, message);
  if (text != nullptr && length > 0) list_text(text, length);
  return 0;
}

std::int16_t on_message_text(void*, const PacketHeader*, const MessageHeader*, char* text,
                             std::int16_t length, PacketStatus* status) {
  *status = PS_OK;
  if (text != nullptr && length > 0) list_text(text, length);
  return 0;
}
