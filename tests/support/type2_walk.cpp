// Test support: walking type 2 packets as a reader walks them.
#include "type2_walk.h"

#include <string>

namespace {

// Checks type 2 packets strictly, and compares a partly written one with the complete packet.
// walk_type2 goes from the header through each record to the end marker and stops at the first
// fault, keeping the messages found so far. as_a_reader_finds_it follows the same chain with fewer
// checks and cuts what lies behind the marker; holds_first_messages_of passes that result through
// walk_type2 before it compares bytes.
constexpr std::size_t HEADER = 58, FIXED = 14, DATE = 20;
constexpr std::size_t TEXT_WIDTHS[] = {36, 36, 72};  // to_user, from_user, subject

bool all_zero(std::string_view bytes, std::size_t from, std::size_t to) {
  return bytes.substr(from, to - from).find_first_not_of('\0') == std::string_view::npos;
}

// Why the header of a complete packet is not one tarvik writes; empty when it is.
std::string header_fault(std::string_view bytes) {
  // This comes first because the checks below index the bytes without looking at the size.
  if (bytes.size() < HEADER) return "shorter than a packet header";
  if (u16_at(bytes, 16) != 2 || u16_at(bytes, 18) != 2) return "not a type 2.2 packet header";
  if (!all_zero(bytes, 8, 16)) return "reserved header bytes not zero";
  if (bytes[24] != '\0' || bytes[25] != '\0') return "a product code or revision";
  if (!all_zero(bytes, 54, HEADER)) return "product data not zero";
  return "";
}

// The offset behind the NUL of each text of the record at `at` and of its
// message text, the last one; npos where the bytes end before a NUL.
std::size_t record_end(std::string_view bytes, std::size_t at) {
  // For a record cut inside its fixed part this lies behind the end, and the loop then yields
  // npos.
  std::size_t next = at + FIXED + DATE;
  for (int texts = 0; texts < 4; ++texts) {
    next = next < bytes.size() ? bytes.find('\0', next) : std::string_view::npos;
    if (next == std::string_view::npos) return next;
    ++next;
  }
  return next;
}

}  // namespace

unsigned u16_at(std::string_view bytes, std::size_t at) {
  // The casts keep bytes from 0x80 on positive: FA 00 reads as 250. The caller must make sure that
  // both bytes exist.
  return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

Type2Walk walk_type2(std::string_view bytes) {
  Type2Walk walk;
  walk.error = header_fault(bytes);
  if (!walk.error.empty()) return walk;
  std::size_t at = HEADER;
  for (;;) {
    if (at + 2 > bytes.size()) {
      walk.error = "no end marker at " + std::to_string(at);
      return walk;
    }
    const unsigned type = u16_at(bytes, at);
    if (type == 0) {
      // Without messages the marker stands at 58 and the size is 61, so at + 2 is 60 and not the
      // end; the one zero byte left over is accepted in this case alone.
      const bool empty_packet =
          walk.messages.empty() && bytes.size() == HEADER + 3 && bytes[HEADER + 2] == '\0';
      if (at + 2 != bytes.size() && !empty_packet)
        walk.error = "end marker at " + std::to_string(at) + " is not at the end";
      return walk;
    }
    if (type != 2) {
      walk.error = "message type " + std::to_string(type) + " at " + std::to_string(at);
      return walk;
    }
    if (at + FIXED + DATE > bytes.size()) {
      walk.error = "record cut short at " + std::to_string(at);
      return walk;
    }
    const std::string_view date = bytes.substr(at + FIXED, DATE);
    // The mask lets bit 0 pass, so attributes 0 and 1 are valid and 2 is not. The first NUL of the
    // date must be its byte 19, which refuses a shorter date too.
    if ((u16_at(bytes, at + 10) & ~1u) != 0 || u16_at(bytes, at + 12) != 0 ||
        date.find('\0') != DATE - 1) {
      walk.error = "bad attribute, cost or date in the record at " + std::to_string(at);
      return walk;
    }
    // The text member serves as the cursor over the three record texts and ends up at the message
    // text.
    Type2Message message{at, at + FIXED + DATE, 0};
    for (const std::size_t width : TEXT_WIDTHS) {
      const std::size_t nul = bytes.find('\0', message.text);
      // The widths count the NUL: a name of 35 characters passes, one of 36 does not.
      if (nul == std::string_view::npos || nul - message.text >= width) {
        walk.error = "record text too long at " + std::to_string(message.text);
        return walk;
      }
      message.text = nul + 1;
    }
    message.text_end = bytes.find('\0', message.text);
    if (message.text_end == std::string_view::npos) {
      walk.error = "text without NUL at " + std::to_string(message.text);
      return walk;
    }
    walk.messages.push_back(message);
    at = message.text_end + 1;
  }
}

std::string as_a_reader_finds_it(const std::string& bytes) {
  std::size_t at = HEADER;
  bool any = false;
  while (at + 2 <= bytes.size() && u16_at(bytes, at) == 2) {
    const std::size_t next = record_end(bytes, at);
    if (next == std::string_view::npos) return bytes;
    at = next;
    any = true;
  }
  if (!any) return bytes.substr(0, HEADER) + std::string(3, '\0');
  return bytes.substr(0, at + 2);
}

bool holds_first_messages_of(const std::string& file, const std::string& complete) {
  const std::string found = as_a_reader_finds_it(file);
  const Type2Walk walk = walk_type2(found);
  if (walk.error != "") return false;
  // With no message to compare, the header must still be that of the complete packet.
  if (walk.messages.empty()) return found == complete.substr(0, HEADER) + std::string(3, '\0');
  // In the complete packet, a message or the end marker follows them.
  const std::size_t messages_end = found.size() - 2;
  // What follows in the complete packet must be its two marker bytes or the type word of another
  // record.
  return complete.compare(0, messages_end, found, 0, messages_end) == 0 &&
         (complete.size() == messages_end + 2 ||
          complete.compare(messages_end, 2, "\x02\x00", 2) == 0);
}
