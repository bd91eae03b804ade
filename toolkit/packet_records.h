// The heap records that hold a packet header, a message header and their
// additional header lines, and the storing of texts in the room they have.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "byte_words.h"
#include "node_address.h"
#include "packet_calendar.h"

// A header text: absent, or a non-empty copy of (part of) a line.
using Text = std::optional<std::string>;

// The characters of a text, or an empty text when it is absent; no copy.
inline const char* pkt_text(const Text& text) noexcept { return text ? text->c_str() : ""; }

// One additional header line; the lines of a header form a singly linked list.
struct ExtensionLine {
  std::string name;  // never empty
  Text value;
  std::unique_ptr<ExtensionLine> next;

  ExtensionLine() = default;
  ExtensionLine(const ExtensionLine&) = delete;
  ExtensionLine& operator=(const ExtensionLine&) = delete;
  // Releases the rest of the list one element at a time, so that a header
  // with a very long list cannot exhaust the stack.
  ~ExtensionLine();
};

struct PacketHeader {
  Text from;
  Text to;
  Text creator;  // never absent in a header that the reader returns
  Text password;
  Text area;
  std::unique_ptr<ExtensionLine> extensions;
  // The origin's and the destination's node addresses as the reader read
  // them: of a type 3 packet parsed from the From and To texts
  // (pkt_type3_party), of a type 2 packet the numbers of its header; none
  // where the text gives none.
  std::optional<NodeAddress> from_address;
  std::optional<NodeAddress> to_address;
};

// What the type 2 reader reads of a packed message as numbers, beside the
// texts that it makes of them for the listing. pkt_message_parties and
// pkt_message_date (message_parties.h) give them; a type 3 message leaves
// them as they are.
struct Type2MessageFields {
  // The sender's and the addressee's names: the first characters of `from`
  // and of `to`, whose "@" and address follow them. A name may hold an "@"
  // of its own.
  std::size_t from_name_length = 0;
  std::size_t to_name_length = 0;
  // The sender's: the author's address of conference mail where its text
  // names one (Origin line, MSGID), else the record's origin.
  NodeAddress from_address{};
  // The addressee's: the record's destination for netmail; none for
  // conference mail, whose record names only the next node on its way.
  std::optional<NodeAddress> to_address;
  // The nodes that the record names (net and node), the zone and point
  // completed from the packet header and the INTL, FMPT and TOPT lines.
  NodeAddress record_origin{};
  NodeAddress record_destination{};
  // What the date field stands for; none where it reads as no date.
  std::optional<PacketCalendar> date;
};

struct MessageHeader {
  Text from;  // never absent in a header that the reader returns
  Text to;
  Text subject;
  // The date as the packet wrote it: the Date line of a type 3 header, the
  // date field of a packed message up to its NUL. Never absent in a type 3
  // header; a type 2 message may have none.
  Text date;
  Text area;
  Text id;  // never absent in a type 3 header; a type 2 message may have none
  Text ref;
  std::unique_ptr<ExtensionLine> extensions;
  // The attribute word of a type 2 message (FTS-0001); 0 in a type 3 one.
  std::uint16_t attribute = 0;
  // True for a message of a type 2 packet. Its From text is the sender's
  // name, "@" and the address of `type2.from_address`; its To text the
  // addressee's name and, for netmail, "@" and the destination address.
  bool from_type2 = false;
  // Where from_type2: what the packed message says as numbers.
  Type2MessageFields type2;
};

using PacketHeaderPtr = std::unique_ptr<PacketHeader>;
using MessageHeaderPtr = std::unique_ptr<MessageHeader>;

// A new record with every field absent; none when memory is exhausted.
PacketHeaderPtr pkt_new_header() noexcept;
MessageHeaderPtr pkt_new_msg_header() noexcept;

// Release a record (which must exist) with all its texts and its list;
// yield none, which the caller stores in place of the record. These and
// pkt_strdup are the toolkit's offer to programs built on it, whether or
// not the two programs here call them.
PacketHeaderPtr pkt_free_header(PacketHeaderPtr header) noexcept;
MessageHeaderPtr pkt_free_msg_header(MessageHeaderPtr header) noexcept;

// A copy of `text` (nullptr for absent); absent when the text is absent or
// empty, or when memory is exhausted.
Text pkt_strdup(const char* text) noexcept;

// Stores a copy of `line` in `text`, in the room the text already has where
// it suffices; the text is absent when the line is empty. False, with the
// text absent, when memory is exhausted.
bool pkt_store_text_copy(Text& text, std::string_view line) noexcept;

// Copies `line` over `held` in place when it is no longer than what `held`
// holds, the usual case from one message to the next: no call, no
// allocation. False, with `held` untouched, for a longer line.
inline bool pkt_copy_over(std::string& held, std::string_view line) noexcept {
  if (line.size() > held.size()) return false;
  pkt_copy_bytes(held.data(), line.data(), line.size());
  held.erase(line.size());
  return true;
}

// As pkt_store_text_copy. Inlined: every header line is stored through it,
// and an empty line, or one no longer than the text it replaces, costs no
// call.
inline bool pkt_store_text(Text& text, std::string_view line) noexcept {
  if (line.empty()) {
    text.reset();
    return true;
  }
  if (text && pkt_copy_over(*text, line)) return true;
  return pkt_store_text_copy(text, line);
}
