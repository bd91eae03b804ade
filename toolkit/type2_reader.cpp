// The stream reader of type 2 packets.
#include "type2_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "ascii_rules.h"
#include "byte_words.h"
#include "control_line_fields.h"
#include "packet_dates.h"
#include "packet_reader.h"
#include "type2_author.h"
#include "type2_date.h"
#include "type2_layout.h"

namespace {

namespace PackedMessage = type2_layout::PackedMessage;

constexpr std::size_t MARKER_SIZE = 2;
constexpr std::size_t SCAN_BLOCK_SIZE = std::size_t{64} * 1024;
// As much as the first chunk of a text (the type 3 reader's chunk).
constexpr std::size_t FIRST_LOOK = 4096;

using type2_layout::word_at;

enum class Read { ok, cut_short, too_long, failed };

// Reads exactly `count` bytes into `out`.
Read read_exact(FileHandle handle, void* out, std::size_t count) noexcept {
  const std::int64_t got = host_read(handle, out, count);
  if (got < 0) return Read::failed;
  return static_cast<std::size_t>(got) < count ? Read::cut_short : Read::ok;
}

// One text of the packed message that ends with a NUL within a field of
// `width` bytes, and where it is copied to (width bytes, NUL included).
struct Field {
  char* out;
  std::size_t width;
};

// Reads the texts of `fields` one behind the other, from one look at the
// file that holds all their widths; stops at the first that is cut short
// or has no NUL within its width, whose index goes to *bad (OUT).
template <std::size_t Count>
Read read_fields(FileHandle handle, const Field (&fields)[Count], std::size_t* bad) noexcept {
  std::size_t total = 0;
  for (const Field& field : fields) total += field.width;
  const char* bytes = nullptr;
  const std::int64_t count = host_peek(handle, total, &bytes);
  *bad = 0;
  if (count < 0) return Read::failed;
  std::size_t at = 0;
  const auto available = static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < Count; ++i) {
    *bad = i;
    const std::size_t left = std::min(available - at, fields[i].width);
    const void* nul = std::memchr(bytes + at, '\0', left);
    if (nul == nullptr) {
      host_consume(handle, at);
      return left < fields[i].width ? Read::cut_short : Read::too_long;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(nul) - (bytes + at));
    std::memcpy(fields[i].out, bytes + at, length + 1);
    at += length + 1;
  }
  host_consume(handle, at);
  return Read::ok;
}

// Stores a copy of `line` in `text` (absent when empty); false when memory
// is exhausted.
bool store(Text& text, std::string_view line) noexcept {
  pkt_store_text(text, line);
  return line.empty() || text.has_value();
}

// Puts an additional line at *slot, into the element there where the list
// of an earlier header left one (its room is reused), and moves `slot` to
// its `next`; false when memory is exhausted.
bool append_line(std::unique_ptr<ExtensionLine>*& slot, std::string_view name,
                 std::optional<std::string_view> value) noexcept {
  if (!*slot) slot->reset(new (std::nothrow) ExtensionLine);
  if (!*slot) return false;
  try {
    (*slot)->name.assign(name);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (value) {
    if (!store((*slot)->value, *value)) return false;
  } else {
    (*slot)->value.reset();
  }
  slot = &(*slot)->next;
  return true;
}

// Writes the last `digits` hexadecimal digits of `value` and a NUL.
void put_hex(char* out, unsigned value, int digits) noexcept {
  for (int i = digits - 1; i >= 0; --i) *out++ = pkt_hex_digit(value >> (4 * i));
  *out = '\0';
}

// --- packet header -------------------------------------------------------

struct LayoutNames {
  const char* document;
  const char* type;
  int product_digits;
};

LayoutNames names_of(Type2Layout layout) noexcept {
  switch (layout) {
    case Type2Layout::fsc0045:
      return {"FSC-0045", "2.2", 2};
    case Type2Layout::fsc0048:
      return {"FSC-0048", "2+", 4};
    case Type2Layout::fts0001:
      break;
  }
  return {"FTS-0001", "2", 2};
}

bool fill_packet_header(PacketHeader& record, const Type2Header& header) noexcept {
  char address[ADDRESS_TEXT_MAX + 1];
  if (!store(record.from, std::string_view(address, pkt_format_address(header.origin, address))))
    return false;
  if (!store(record.to, std::string_view(address, pkt_format_address(header.destination, address))))
    return false;
  const LayoutNames names = names_of(header.layout);
  char creator[64];
  const int length =
      std::snprintf(creator, sizeof creator, "%s header, product code 0x", names.document);
  put_hex(creator + length, header.product_code, names.product_digits);
  if (!store(record.creator, creator) || !store(record.password, header.password)) return false;
  record.from_address = header.origin;
  record.to_address = header.destination;
  std::unique_ptr<ExtensionLine>* slot = &record.extensions;
  return append_line(slot, "Type", std::string_view(names.type));
}

// --- leading lines -------------------------------------------------------

// What the address lines of a message (FTS-4001) say.
struct AddressLines {
  bool intl = false;  // an INTL line that gave both zones
  std::uint16_t dest_zone = 0;
  std::uint16_t orig_zone = 0;
  std::optional<std::uint16_t> orig_point;  // FMPT
  std::optional<std::uint16_t> dest_point;  // TOPT
};

// The zone of "zone:net/node" at the start of `text`, which moves behind it.
std::optional<std::uint16_t> read_zone_net_node(std::string_view& text) noexcept {
  const std::optional<std::uint16_t> zone = pkt_take_word(text);
  if (!zone || !pkt_take_char(text, ':') || !pkt_take_word(text) || !pkt_take_char(text, '/') ||
      !pkt_take_word(text))
    return std::nullopt;
  return zone;
}

// "INTL <dz>:<dn>/<df> <oz>:<on>/<of>".
void read_intl(std::string_view value, AddressLines& lines) noexcept {
  const std::optional<std::uint16_t> dest_zone = read_zone_net_node(value);
  if (!dest_zone || !pkt_take_char(value, ' ')) return;
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
  const std::optional<std::uint16_t> orig_zone = read_zone_net_node(value);
  if (!orig_zone) return;
  lines.intl = true;
  lines.dest_zone = *dest_zone;
  lines.orig_zone = *orig_zone;
}

// The point of an FMPT or TOPT line: a number, blanks behind it allowed.
std::optional<std::uint16_t> read_point(std::string_view value) noexcept {
  const std::optional<std::uint16_t> point = pkt_take_word(value);
  return point && value.find_first_not_of(' ') == std::string_view::npos ? point : std::nullopt;
}

// A control line: 0x01, its name up to the first colon or blank, and its
// value behind the blanks that follow (of MSGID and REPLY, behind the colon
// and one blank). False for any other line, and for
// one without a name, which stays part of the text.
bool split_control_line(std::string_view line, std::string_view& name,
                        std::optional<std::string_view>& value) noexcept {
  if (line.empty() || line[0] != '\x01') return false;
  line.remove_prefix(1);
  const std::size_t end = line.find_first_of(": ");
  name = line.substr(0, end);
  if (name.empty()) return false;
  value.reset();
  if (end != std::string_view::npos) {
    std::string_view rest = line.substr(end + 1);
    // A MSGID or REPLY value is all that follows "NAME: ", so that one
    // with a leading blank keeps it; other values begin behind the blanks.
    if (name == "MSGID" || name == "REPLY") {
      if (line[end] == ':' && rest.starts_with(' ')) rest.remove_prefix(1);
    } else {
      rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    }
    value = rest;
  }
  return true;
}

enum class Outcome { ok, no_memory, read_failed };

// What the leading lines of one text have filled so far.
struct LeadingState {
  std::unique_ptr<ExtensionLine>* slot;  // where the next additional line goes
  PacketObserver* observer;              // shown each line taken, where there is one
  bool area_taken = false;
  bool id_taken = false;
  bool ref_taken = false;
};

// Takes one control line into the header: the first MSGID and REPLY lines
// as ID and Ref, every other one as an additional line, the address lines
// noted besides.
bool take_control_line(MessageHeader& header, LeadingState& state, AddressLines& lines,
                       std::string_view name, std::optional<std::string_view> value) noexcept {
  const std::string_view text = value.value_or(std::string_view());
  if (name == "MSGID" && !state.id_taken) {
    state.id_taken = true;
    return store(header.id, text);
  }
  if (name == "REPLY" && !state.ref_taken) {
    state.ref_taken = true;
    return store(header.ref, text);
  }
  // The names are looked at first: most control lines are none of these.
  if (pkt_same_ascii_name(name, "INTL")) {
    read_intl(text, lines);
  } else if (pkt_same_ascii_name(name, "FMPT")) {
    if (const auto point = read_point(text)) lines.orig_point = point;
  } else if (pkt_same_ascii_name(name, "TOPT")) {
    if (const auto point = read_point(text)) lines.dest_point = point;
  }
  return append_line(state.slot, name, value);
}

// Takes the leading lines of a text into the header: an "AREA:" first line
// and the control lines up to the first other line, which the file is left
// at.
Outcome take_leading_lines(FileHandle handle, MessageHeader& header, LeadingState& state,
                           AddressLines& lines) noexcept {
  std::size_t taken = 0;
  for (bool first = true;; first = false) {
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle, TYPE2_LEADING_LINE_MAX + 1, &bytes);
    if (count < 0) return Outcome::read_failed;
    const auto available = static_cast<std::size_t>(count);
    // Only an AREA first line and control lines lead: the first other line
    // ends them before its end is looked for.
    const bool area_line = first && std::string_view(bytes, available).starts_with("AREA:");
    if (!area_line && (available == 0 || bytes[0] != '\x01')) return Outcome::ok;
    // A line ends at its CR, at the NUL that ends the text, or where the
    // file ends.
    const std::size_t end = pkt_line_stop(bytes, available);
    if (end == static_cast<std::size_t>(TYPE2_LEADING_LINE_MAX) + 1) return Outcome::ok;
    const std::size_t used = end + (end < available && bytes[end] == '\r' ? 1 : 0);
    if (taken + used > static_cast<std::size_t>(TYPE2_LEADING_LINES_MAX)) return Outcome::ok;
    const std::string_view line(bytes, end);
    std::string_view name;
    std::optional<std::string_view> value;
    if (area_line) {
      std::string_view area = line.substr(5);
      area.remove_prefix(std::min(area.find_first_not_of(' '), area.size()));
      state.area_taken = true;
      if (!store(header.area, area)) return Outcome::no_memory;
    } else if (split_control_line(line, name, value)) {
      if (!take_control_line(header, state, lines, name, value)) return Outcome::no_memory;
    } else {
      return Outcome::ok;
    }
    if (state.observer != nullptr) state.observer->text_bytes(std::string_view(bytes, used));
    host_consume(handle, used);
    taken += used;
  }
}

// The leading lines of a text into a header that may hold those of an
// earlier message: what they do not fill is cleared.
Outcome read_leading_lines(FileHandle handle, MessageHeader& header, AddressLines& lines,
                           PacketObserver* observer) noexcept {
  LeadingState state{&header.extensions, observer};
  const Outcome outcome = take_leading_lines(handle, header, state, lines);
  if (!state.area_taken) header.area.reset();
  if (!state.id_taken) header.id.reset();
  if (!state.ref_taken) header.ref.reset();
  state.slot->reset();
  return outcome;
}

// --- message header ------------------------------------------------------

// One end of a message: net and node from the record; the zone from the
// INTL line, else the packet's; the point from the FMPT or TOPT line, else
// 0 beside an INTL line, else the packet's where net and node are the
// packet's own.
NodeAddress message_address(std::uint16_t net, std::uint16_t node, const NodeAddress& packet_end,
                            bool intl, std::uint16_t intl_zone,
                            std::optional<std::uint16_t> point_line) noexcept {
  NodeAddress address = packet_end;
  address.net = net;
  address.node = node;
  address.zone = intl ? intl_zone : packet_end.zone;
  if (point_line)
    address.point = *point_line;
  else if (intl || net != packet_end.net || node != packet_end.node)
    address.point = 0;
  return address;
}

// "name@address", or the name alone where there is no address; the name's
// length goes to *name_length (OUT).
bool store_user(Text& text, const char* name, const NodeAddress* address,
                std::size_t* name_length) noexcept {
  char user[PackedMessage::FROM_USER_WIDTH + ADDRESS_TEXT_MAX + 1];
  const std::size_t length = std::strlen(name);
  *name_length = length;
  std::copy_n(name, length, user);
  std::size_t size = length;
  if (address != nullptr) {
    user[size++] = '@';
    size += pkt_format_address(*address, user + size);
  }
  return store(text, std::string_view(user, size));
}

// The record's date field as it stands into `text`, and what it stands for
// into *calendar (OUT).
bool store_date(Text& text, std::optional<PacketCalendar>* calendar,
                const unsigned char* fixed) noexcept {
  char date[PackedMessage::DATE_WIDTH + 1];
  const auto* field = reinterpret_cast<const char*>(fixed + PackedMessage::date_time);
  const std::size_t length = strnlen(field, PackedMessage::DATE_WIDTH);
  std::memcpy(date, field, length);
  date[length] = '\0';
  *calendar = pkt_type2_calendar(date, length);
  // Not the inlined store: its copy of a longer text, which a field of 20
  // bytes never holds, is more than the compiler can rule out here.
  return pkt_store_text_copy(text, std::string_view(date, length));
}

enum class Lookup { found, none, read_failed };

// The author's address of conference mail into *address (OUT): from the
// text's last Origin line where the text ends (its NUL) within
// TYPE2_ORIGIN_LOOK_AHEAD bytes behind its leading lines, else from its
// MSGID; none where neither names one. Nothing is consumed: the look-ahead
// is the input's own window, so that a pipe is read as a file is.
Lookup author_address(FileHandle handle, const MessageHeader& header, const char* domain,
                      NodeAddress& address, std::size_t& text_end) noexcept {
  const char* bytes = nullptr;
  // First as much as the text's first chunk, which the window mostly holds
  // already; the whole look-ahead only for a longer text.
  std::int64_t count = host_peek(handle, FIRST_LOOK, &bytes);
  const void* nul = count > 0 ? std::memchr(bytes, '\0', static_cast<std::size_t>(count)) : nullptr;
  if (nul == nullptr && count == static_cast<std::int64_t>(FIRST_LOOK)) {
    count = host_peek(handle, TYPE2_ORIGIN_LOOK_AHEAD, &bytes);
    nul = count > 0 ? std::memchr(bytes, '\0', static_cast<std::size_t>(count)) : nullptr;
  }
  if (count < 0) return Lookup::read_failed;
  std::optional<NodeAddress> found;
  if (nul != nullptr) {
    const auto length = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
    text_end = length;
    found = pkt_origin_line_address(std::string_view(bytes, length), domain);
  }
  if (!found && header.id) found = pkt_msgid_address(*header.id, domain);
  if (!found) return Lookup::none;
  address = *found;
  return Lookup::found;
}

MessageHeaderPtr fail(PacketStatus* status, PacketStatus code) noexcept {
  *status = code;
  return nullptr;
}

// A damaged packed message ends the packet: what follows it cannot be found.
// A read error is the host-file layer's to report.
MessageHeaderPtr damaged(PacketDiagnostics& report, PacketStatus* status, Read read,
                         const char* field, std::size_t width) noexcept {
  if (read == Read::failed) return fail(status, PS_READ_ERROR);
  const auto number = static_cast<long long>(report.progress().message_number);
  const auto offset = static_cast<long long>(report.progress().message_offset);
  if (read == Read::too_long)
    report.failure(
        "message %lld at byte %lld: damaged packed message: %s without its NUL within %zu bytes",
        number, offset, field, width);
  else
    report.failure("message %lld at byte %lld: damaged packed message: the file ends inside it",
                   number, offset);
  return fail(status, PS_BAD_MSG_HEADER);
}

MessageHeaderPtr out_of_memory(PacketDiagnostics& report, PacketStatus* status) noexcept {
  report.failure("out of memory while reading message %lld at byte %lld",
                 static_cast<long long>(report.progress().message_number),
                 static_cast<long long>(report.progress().message_offset));
  return fail(status, PS_NO_MEMORY);
}

// Behind the end marker at `end`: zero bytes are padding; anything else is
// reported. The observer, where there is one, is shown the end.
void check_behind_end(FileHandle handle, std::int64_t end, PacketDiagnostics& report) noexcept {
  std::int64_t behind = 0;
  std::optional<std::int64_t> first_not_zero;
  for (;;) {
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle, SCAN_BLOCK_SIZE, &bytes);
    if (count <= 0) break;
    const auto size = static_cast<std::size_t>(count);
    for (std::size_t i = 0; !first_not_zero && i < size; ++i)
      if (bytes[i] != '\0')
        first_not_zero = end + static_cast<std::int64_t>(MARKER_SIZE + i) + behind;
    host_consume(handle, size);
    behind += count;
  }
  if (PacketObserver* observer = report.observer())
    observer->type2_end(end, std::string_view("\0\0", MARKER_SIZE), behind, first_not_zero);
  if (first_not_zero)
    report.warning(
        "the packet ends with its end marker at byte %lld; the %lld bytes behind it are not "
        "listed",
        static_cast<long long>(end), static_cast<long long>(behind));
}

// Shows the observer, where there is one, a packed message that begins at
// `start`, whose first `read` bytes are in `fixed`: as many of its bytes
// as the file has up to the most that a record takes, before the reader
// judges them.
void show_record(FileHandle handle, PacketDiagnostics& report, std::int64_t start,
                 const unsigned char* fixed, std::size_t read) noexcept {
  PacketObserver* observer = report.observer();
  if (observer == nullptr) return;
  char record[PackedMessage::RECORD_MAX];
  std::memcpy(record, fixed, read);
  const char* bytes = nullptr;
  const std::int64_t count = host_peek(handle, sizeof record - read, &bytes);
  // A record that cannot be read is the read error's, not a record cut
  // short: none is shown.
  if (count < 0) return;
  const auto more = static_cast<std::size_t>(count);
  if (more > 0) std::memcpy(record + read, bytes, more);
  observer->type2_record(report.progress().message_number, start,
                         std::string_view(record, read + more));
}

}  // namespace

bool pkt_is_type2_packet(FileHandle handle) noexcept {
  const char* bytes = nullptr;
  const std::int64_t count = host_peek(handle, TYPE2_HEADER_SIZE + MARKER_SIZE, &bytes);
  return count > 0 && pkt_starts_type2(reinterpret_cast<const unsigned char*>(bytes),
                                       static_cast<std::size_t>(count));
}

PacketHeaderPtr pkt_read_type2_header(FileHandle handle, Type2Packet* packet,
                                      PacketStatus* status) noexcept {
  PacketDiagnostics& report = *packet->diagnostics;
  unsigned char bytes[TYPE2_HEADER_SIZE];
  const std::int64_t got = host_read(handle, bytes, sizeof bytes);
  if (got < 0) {
    *status = PS_READ_ERROR;
    return nullptr;
  }
  if (static_cast<std::size_t>(got) < sizeof bytes) {
    report.failure(
        "bad packet header: the file ends at byte %lld, inside the %zu-byte type 2 "
        "packet header",
        static_cast<long long>(got), TYPE2_HEADER_SIZE);
    *status = PS_BAD_PKT_HEADER;
    return nullptr;
  }
  if (PacketObserver* observer = report.observer())
    observer->type2_header(std::span<const unsigned char, TYPE2_HEADER_SIZE>(bytes));
  packet->header = pkt_decode_type2_header(bytes);
  PacketHeaderPtr header = pkt_new_header();
  if (!header || !fill_packet_header(*header, packet->header)) {
    report.failure("out of memory while reading the packet header");
    *status = PS_NO_MEMORY;
    return nullptr;
  }
  *status = PS_OK;
  return header;
}

MessageHeaderPtr pkt_read_type2_msg_header(FileHandle handle, Type2Packet* packet,
                                           MessageHeaderPtr previous,
                                           PacketStatus* status) noexcept {
  namespace M = PackedMessage;
  PacketDiagnostics& report = *packet->diagnostics;
  packet->text_end = TYPE2_TEXT_END_UNKNOWN;
  const std::int64_t start = host_tell(handle);
  unsigned char fixed[M::FIXED_SIZE];
  const Read type = read_exact(handle, fixed, MARKER_SIZE);
  if (type == Read::failed) return fail(status, PS_READ_ERROR);
  if (type == Read::cut_short) {
    const std::int64_t end = host_tell(handle);
    if (PacketObserver* observer = report.observer())
      observer->type2_end(start,
                          std::string_view(reinterpret_cast<const char*>(fixed),
                                           static_cast<std::size_t>(end - start)),
                          0, std::nullopt);
    report.warning("the file ends at byte %lld, before the end marker of the packet",
                   static_cast<long long>(end));
    return fail(status, PS_END_OF_PKT);
  }
  const std::uint16_t msg_type = word_at(fixed, M::msg_type);
  if (msg_type == 0) {
    check_behind_end(handle, start, report);
    return fail(status, PS_END_OF_PKT);
  }
  report.progress().begin_message(start);
  show_record(handle, report, start, fixed, MARKER_SIZE);
  if (msg_type != 2) {
    report.failure("message %lld at byte %lld: damaged packed message: its type is %u, not 2",
                   static_cast<long long>(report.progress().message_number),
                   static_cast<long long>(start), static_cast<unsigned>(msg_type));
    return fail(status, PS_BAD_MSG_HEADER);
  }
  char to_user[M::TO_USER_WIDTH];
  char from_user[M::FROM_USER_WIDTH];
  char subject[M::SUBJECT_WIDTH];
  Read read = read_exact(handle, fixed + MARKER_SIZE, M::FIXED_SIZE - MARKER_SIZE);
  if (read != Read::ok) return damaged(report, status, read, "", 0);
  static constexpr const char* FIELD_NAMES[] = {"the addressee's name", "the sender's name",
                                                "the subject"};
  const Field fields[] = {
      {to_user, sizeof to_user}, {from_user, sizeof from_user}, {subject, sizeof subject}};
  std::size_t bad = 0;
  if ((read = read_fields(handle, fields, &bad)) != Read::ok)
    return damaged(report, status, read, FIELD_NAMES[bad], fields[bad].width);

  // The record of the message before, with the room of its texts, or a
  // new one.
  MessageHeaderPtr header = previous ? std::move(previous) : pkt_new_msg_header();
  if (!header) return out_of_memory(report, status);
  AddressLines lines;
  const Outcome leading = read_leading_lines(handle, *header, lines, report.observer());
  if (leading == Outcome::read_failed) return fail(status, PS_READ_ERROR);
  if (leading == Outcome::no_memory) return out_of_memory(report, status);

  header->attribute = word_at(fixed, M::attribute);
  header->from_type2 = true;
  // An observer that checks the bytes itself reads no parties: they are
  // left out, and so is the look-ahead for the author's Origin line.
  if (const PacketObserver* observer = report.observer();
      observer != nullptr && !observer->wants_parties()) {
    header->from.reset();
    header->to.reset();
    header->subject.reset();
    header->date.reset();
    header->type2 = Type2MessageFields{};
    *status = PS_OK;
    return header;
  }
  const Type2Header& packet_header = packet->header;
  Type2MessageFields& known = header->type2;
  known.record_origin =
      message_address(word_at(fixed, M::orig_net), word_at(fixed, M::orig_node),
                      packet_header.origin, lines.intl, lines.orig_zone, lines.orig_point);
  known.record_destination =
      message_address(word_at(fixed, M::dest_net), word_at(fixed, M::dest_node),
                      packet_header.destination, lines.intl, lines.dest_zone, lines.dest_point);
  known.from_address = known.record_origin;
  // Conference mail names its author's address in its text; its record
  // names only the nodes it passes, and it has no addressee's address.
  const bool conference = header->area.has_value();
  const Lookup author = conference ? author_address(handle, *header, packet_header.origin.domain,
                                                    known.from_address, packet->text_end)
                                   : Lookup::none;
  if (author == Lookup::read_failed) return fail(status, PS_READ_ERROR);
  known.to_address.reset();
  if (!conference) known.to_address = known.record_destination;
  if (!store_user(header->from, from_user, &known.from_address, &known.from_name_length) ||
      !store_user(header->to, to_user, conference ? nullptr : &*known.to_address,
                  &known.to_name_length) ||
      !store(header->subject, subject) || !store_date(header->date, &known.date, fixed))
    return out_of_memory(report, status);
  *status = PS_OK;
  return header;
}

std::int16_t pkt_read_type2_first_chunk(FileHandle handle, Type2Packet* packet, char* buffer,
                                        std::int16_t size, PacketStatus* status) noexcept {
  const std::size_t end = packet->text_end;
  packet->text_end = TYPE2_TEXT_END_UNKNOWN;
  if (end == TYPE2_TEXT_END_UNKNOWN || size <= 0 || end >= static_cast<std::size_t>(size))
    return pkt_read_text(handle, buffer, size, status);
  // The look-ahead saw the text through its NUL: the window still holds it.
  const char* bytes = nullptr;
  const std::int64_t count = host_peek(handle, end + 1, &bytes);
  if (count != static_cast<std::int64_t>(end + 1))
    return pkt_read_text(handle, buffer, size, status);
  *status = PS_OK;
  std::memcpy(buffer, bytes, end + 1);
  host_consume(handle, end + 1);
  return static_cast<std::int16_t>(end + 1);
}
