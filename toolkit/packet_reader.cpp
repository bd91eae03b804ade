// The stream reader of type 3 ASCII packets.
#include "packet_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "byte_words.h"
#include "header_room.h"
#include "message_parties.h"
#include "stop_request.h"

namespace {

// Bytes looked at in one go by a header's lines: the lines of a usual
// header, with room for one of the longest.
constexpr std::size_t HEADER_WINDOW = 4096;
static_assert(HEADER_WINDOW <= TEXT_CHUNK_SIZE,
              "a text chunk taken from the window is one that pkt_read_text gives");

// First bytes kept to tell why a file is not a type 3 packet: a type 2
// packet header's version lies within them.
constexpr std::size_t SIGNATURE_PEEK = 32;

constexpr PacketNote DAMAGED_HEADER{PacketNoteKind::damaged_header, "message header"};

// How a header line ended. The two that cut a line short come last, so
// that one comparison tells them from the others.
enum class LineEnd { cr, file, nul, length };

// Where a line read in `count` bytes ends: at the first CR or NUL, or
// after all of them; and by which.
struct LineCut {
  std::size_t length;
  LineEnd end;  // cr, nul, or length when neither came
};

// One rule for every header line: it ends at its first CR or NUL.
inline LineCut cut_line(const char* bytes, std::size_t count) noexcept {
  const std::size_t stop = pkt_line_stop(bytes, count);
  if (stop == count) return {count, LineEnd::length};
  return {stop, bytes[stop] == '\r' ? LineEnd::cr : LineEnd::nul};
}

// Where the file goes on behind a line: behind the CR that ends it; else
// behind all the bytes read, as a line cut by a NUL or by its length
// leaves the file.
std::size_t bytes_passed(const LineCut& cut, std::size_t read) noexcept {
  return cut.end == LineEnd::cr ? cut.length + 1 : read;
}

// The lines of a header, read in the file's buffer. Each line is exactly
// what pkt_read_line gives: while a whole line's reach (LINE_READ_SIZE
// bytes) lies in the window, it is cut out in place; near the end of the
// file, or behind the last line that a pipe has brought so far, where fewer
// bytes are at hand, pkt_read_line itself reads it. Each
// line's offset and end are kept for the diagnostics, which are told of
// the first line seen to end with CR LF. A line's whole reach is readable
// from its start, whatever its length. The window may be the one that the
// message before left (resume, keep): a message mostly lies whole in the
// window, and the next one behind it.
class HeaderLines {
 public:
  HeaderLines(FileHandle handle, PacketDiagnostics& diagnostics) noexcept
      : handle_(handle), diagnostics_(diagnostics) {}
  HeaderLines(const HeaderLines&) = delete;
  HeaderLines& operator=(const HeaderLines&) = delete;
  ~HeaderLines() { settle(); }

  // The next line, valid until the next call; false at the end of the file
  // or on a read failure. Inlined where it is called: every header line
  // passes through it, and a call would cost as much as the cut.
  [[gnu::always_inline]] bool next(std::string_view& line) noexcept {
    if (count_ - used_ < static_cast<std::size_t>(LINE_READ_SIZE)) return next_after_refill(line);
    take_line(line);
    return true;
  }

  // The next line, where it is mostly the empty one that ends a header: an
  // empty line ended by its CR costs no scan. (Its first byte is no LF, so
  // it tells nothing of CR LF ends.)
  [[gnu::always_inline]] bool next_or_empty(std::string_view& line) noexcept {
    if (count_ - used_ < static_cast<std::size_t>(LINE_READ_SIZE) || bytes_[used_] != '\r')
      return next(line);
    line = std::string_view();
    line_at_ = used_;
    end_ = LineEnd::cr;
    ++used_;
    return true;
  }

  // Offset of the line read last, and how it ended.
  std::int64_t offset() const noexcept {
    return line_base_ < 0 ? -1 : line_base_ + static_cast<std::int64_t>(line_at_);
  }
  LineEnd end() const noexcept { return end_; }

  // The first chunk of the message text behind the lines read, where the
  // window holds its NUL: copied into `buffer` (room for TEXT_CHUNK_SIZE
  // bytes) and passed over, exactly as pkt_read_text would give it. Its
  // length, or 0 (nothing passed) where the window ends before the NUL.
  std::size_t take_text(char* buffer) noexcept {
    const std::size_t left = count_ - used_;
    if (left == 0) return 0;
    const void* nul = std::memchr(bytes_ + used_, '\0', left);
    if (nul == nullptr) return 0;
    const auto chunk =
        static_cast<std::size_t>(static_cast<const char*>(nul) - (bytes_ + used_)) + 1;
    pkt_copy_bytes(buffer, bytes_ + used_, chunk);
    used_ += chunk;
    return chunk;
  }

  // Takes up the window that the message before left in `kept`, where the
  // input still holds its bytes at the position; `kept` is emptied either
  // way. The lines are then cut from it without a new look at the input.
  void resume(HeaderWindow& kept) noexcept {
    const HeaderWindow window = std::exchange(kept, HeaderWindow{});
    if (!host_window_holds(handle_, window.position, window.bytes, window.count)) return;
    bytes_ = window.bytes;
    count_ = window.count;
    base_ = line_base_ = window.position;
  }

  // Moves the file's position behind the lines and text read, and leaves
  // the rest of the window in `kept` for the next header where its offset
  // is known.
  void keep(HeaderWindow& kept) noexcept {
    if (base_ >= 0)
      kept = {bytes_ + used_, count_ - used_, base_ + static_cast<std::int64_t>(used_)};
    host_consume(handle_, used_);
    bytes_ = nullptr;
    count_ = used_ = 0;
  }

  // Moves the file's position behind the lines read so far.
  void settle() noexcept {
    if (used_ > 0) host_consume(handle_, used_);
    bytes_ = nullptr;
    count_ = used_ = 0;
  }

 private:
  // The line at the window's position, which holds a line's reach.
  [[gnu::always_inline]] void take_line(std::string_view& line) noexcept {
    const char* start = bytes_ + used_;
    const std::size_t stop = pkt_line_stop(start, LINE_READ_SIZE);
    line = std::string_view(start, stop);
    note_line_feed(start);
    line_at_ = used_;
    if (stop < static_cast<std::size_t>(LINE_READ_SIZE) && start[stop] == '\r') {
      end_ = LineEnd::cr;
      used_ += stop + 1;
    } else {
      // Cut short: the file goes on behind the whole reach, as behind
      // pkt_read_line's read.
      end_ = stop < static_cast<std::size_t>(LINE_READ_SIZE) ? LineEnd::nul : LineEnd::length;
      used_ += static_cast<std::size_t>(LINE_READ_SIZE);
    }
  }

  // The next line where the window holds less than a line's reach: a new
  // window, or pkt_read_line's own read where the file ends within it.
  bool next_after_refill(std::string_view& line) noexcept {
    const std::int64_t count = refill();
    if (count < 0) return false;
    if (count >= LINE_READ_SIZE) {
      take_line(line);
      // The window's first line: the lines behind it are found in the same
      // window, with the same base.
      line_base_ = base_;
      return true;
    }
    const std::int64_t start = host_tell(handle_);
    // The bytes behind the line are part of its reach too.
    std::memset(spare_, 0, sizeof spare_);
    if (pkt_read_line(spare_, LINE_READ_SIZE, handle_) == nullptr) return false;
    line = spare_;
    note_line_feed(spare_);
    line_base_ = start;
    line_at_ = 0;
    end_ = spare_end(line.size());
    return true;
  }

  // A new window at the position; the count of bytes in it, or -1. It is
  // less than a line's reach only where the file ends, or where a pipe has
  // brought a line's end and no more yet: the lines that have arrived are
  // cut without waiting for a full window. A window shorter than a line's
  // reach is not kept.
  std::int64_t refill() noexcept {
    settle();
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle_, HEADER_WINDOW, &bytes, PeekUntil::line_end);
    if (count >= LINE_READ_SIZE) {
      bytes_ = bytes;
      count_ = static_cast<std::size_t>(count);
      base_ = host_tell(handle_);
    }
    return count;
  }

  // How the line that pkt_read_line just read ended, from where it left
  // the file.
  LineEnd spare_end(std::size_t length) const noexcept {
    const std::int64_t now = host_tell(handle_);
    const std::int64_t start = offset();
    if (start < 0 || now < 0) return LineEnd::file;
    const std::int64_t passed = now - start;
    if (passed == static_cast<std::int64_t>(length) + 1) return LineEnd::cr;
    if (passed > static_cast<std::int64_t>(length)) return LineEnd::nul;
    return length == static_cast<std::size_t>(LINE_READ_SIZE) ? LineEnd::length : LineEnd::file;
  }

  // An LF at the start of a line behind a CR: that line ended with CR LF.
  // Called with the line's first byte, which its reach holds even for an
  // empty line, before the new line's offset and end are kept, while
  // offset() and end_ still tell of the line before it.
  void note_line_feed(const char* line) noexcept {
    if (line[0] == '\n' && end_ == LineEnd::cr) diagnostics_.crlf_line_end(offset());
  }

  FileHandle handle_;
  PacketDiagnostics& diagnostics_;
  const char* bytes_ = nullptr;
  std::size_t count_ = 0;
  std::size_t used_ = 0;
  std::int64_t base_ = 0;  // the window's offset in the file, -1 when unknown
  // The line read last: where it begins (at line_at_ behind line_base_),
  // and how it ended.
  std::int64_t line_base_ = 0;
  std::size_t line_at_ = 0;
  LineEnd end_ = LineEnd::file;
  char spare_[LINE_READ_SIZE + 1];
};

// An additional line named X-... or x-..., which is dropped. The line's
// reach holds its second byte: behind a one-byte line that is the CR or NUL
// that ended it, never a '-'.
bool is_dropped_name(std::string_view line) noexcept {
  return line.data()[1] == '-' && (line[0] == 'X' || line[0] == 'x');
}

// Copies `line` over `held` where its room allows: as pkt_copy_over, and a
// longer line within the room that `held` has, where a line of the message
// before left it, as the texts of a packet's messages vary in length. No
// allocation; false, with `held` untouched, where the room is too small.
[[gnu::always_inline]] inline bool copy_into_room(std::string& held,
                                                  std::string_view line) noexcept {
  const std::size_t held_size = held.size();
  if (line.size() <= held_size) {
    pkt_copy_bytes(held.data(), line.data(), line.size());
    held.erase(line.size());
    return true;
  }
  if (line.size() > held.capacity()) return false;
  pkt_copy_bytes(held.data(), line.data(), held_size);
  held.append(line.data() + held_size, line.size() - held_size);
  return true;
}

// A text that an empty line leaves absent: its heap room goes to `room`.
[[gnu::noinline]] void give_room(Text& text, HeaderRoom& room) noexcept {
  if (text->capacity() > std::string().capacity() && room.text_count < room.texts.size())
    room.texts[room.text_count++] = std::move(*text);
  text.reset();
}

// Stores the non-empty `line` in `text`, which is absent or holds a shorter
// text. An absent text takes its room from `room`: the line is copied over
// what that room still holds where it fits, and the room moved in.
[[gnu::noinline]] bool fill_text(Text& text, std::string_view line, HeaderRoom& room) noexcept {
  if (text || room.text_count == 0) return pkt_store_text_copy(text, line);
  std::string& held = room.texts[--room.text_count];
  if (!copy_into_room(held, line)) {
    try {
      held.assign(line);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  text.emplace(std::move(held));
  return true;
}

// Stores `line` in `text` as pkt_store_text does; a text that becomes
// absent hands its heap room to `room`, and an absent text that the line
// fills takes room from there. Inlined: an empty line over an absent text,
// or a line no longer than the text it replaces, costs no call.
[[gnu::always_inline]] inline bool store_text(Text& text, std::string_view line,
                                              HeaderRoom& room) noexcept {
  if (line.empty()) {
    if (text) give_room(text, room);
    return true;
  }
  if (text && copy_into_room(*text, line)) return true;
  return fill_text(text, line, room);
}

// How reading a header, or its additional lines, ended.
enum class HeaderEnd { complete, no_memory, too_large, damaged };

// What went wrong with a header, for its diagnostic.
struct HeaderFault {
  HeaderEnd end = HeaderEnd::complete;
  const char* line = nullptr;  // the line concerned
  const char* why = nullptr;   // what is wrong with it
  // The first line cut by a NUL: the lines behind it are out of place,
  // which is what damaged the header.
  const char* cut_line = nullptr;
  // A line longer than a line may be, which damages the header by itself:
  // its length up to its CR (or NUL, or the end of the file), and which it
  // was: a fixed line by its name, else the additional line of that number.
  std::int64_t long_length = 0;
  int long_extension = 0;
};

// The length of a line that its read cut after LINE_READ_SIZE characters:
// the rest up to its CR is passed over too, counted, so that the diagnostic
// can name it; a NUL that ends the line first is left for the skip to the
// message's end.
std::int64_t measure_long_line(HeaderLines& lines, FileHandle handle) noexcept {
  lines.settle();
  std::int64_t length = LINE_READ_SIZE;
  for (;;) {
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle, SKIP_BLOCK_SIZE, &bytes, PeekUntil::line_end);
    if (count <= 0) return length;
    const std::size_t stop = pkt_line_stop_bytewise(bytes, static_cast<std::size_t>(count));
    length += static_cast<std::int64_t>(stop);
    if (stop < static_cast<std::size_t>(count)) {
      host_consume(handle, bytes[stop] == '\r' ? stop + 1 : stop);
      return length;
    }
    host_consume(handle, stop);
  }
}

// Marks the header damaged by the line read last, which its length cut.
HeaderEnd fail_long_line(HeaderFault& fault, HeaderLines& lines, FileHandle handle,
                         const char* name, int extension = 0) noexcept {
  fault.end = HeaderEnd::damaged;
  fault.line = name;
  fault.long_extension = extension;
  fault.long_length = measure_long_line(lines, handle);
  return HeaderEnd::damaged;
}

// Fills `element` from one additional line: the name up to the first blank,
// the value behind the blanks and tabs that follow it. The room the line
// holds, 0 when its name is empty (it ends the lines), or -1 when memory is
// exhausted.
std::int64_t store_extension(ExtensionLine& element, std::string_view line,
                             HeaderRoom& room) noexcept {
  // Mostly the element holds this very line already, from the message
  // before: its name (never empty, without a blank), then one blank and its
  // value (never empty, not starting with a blank or tab), or no value and
  // nothing behind the name. Such a line splits into that name and value
  // again, so nothing is to be stored.
  const std::size_t held_name = element.name.size();
  if (element.value && held_name > 0 && line.size() == held_name + 1 + element.value->size() &&
      line[held_name] == ' ' && pkt_same_bytes(line.data(), element.name.data(), held_name) &&
      pkt_same_bytes(line.data() + held_name + 1, element.value->data(),
                     line.size() - held_name - 1))
    return static_cast<std::int64_t>(sizeof element + line.size() - 1);
  if (!element.value && held_name > 0 && line.size() == held_name &&
      pkt_same_bytes(line.data(), element.name.data(), held_name))
    return static_cast<std::int64_t>(sizeof element + line.size());
  const std::size_t space = pkt_first_space(line.data(), line.size());
  if (space == 0) return 0;
  const std::string_view name = line.substr(0, space);
  std::size_t value_at = space < line.size() ? space + 1 : space;
  while (value_at < line.size() && (line[value_at] == ' ' || line[value_at] == '\t')) ++value_at;
  const std::string_view value = line.substr(value_at);
  if (!copy_into_room(element.name, name)) {
    try {
      element.name.assign(name);
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  if (!store_text(element.value, value, room)) return -1;
  return static_cast<std::int64_t>(sizeof element + name.size() + value.size());
}

// Reads the additional lines up to the empty line (or the end of the file)
// into `list` in file order, reusing the elements it already has, then
// those of `room`. They may hold EXTENSION_ROOM_MAX bytes, each line
// counted with its element; a line longer than a line may be damages the
// header, as `fault` tells. The elements left over go to `room`.
HeaderEnd read_extensions(HeaderLines& lines, FileHandle handle,
                          std::unique_ptr<ExtensionLine>& list, HeaderRoom& room,
                          HeaderFault& fault) noexcept {
  std::unique_ptr<ExtensionLine>* slot = &list;
  std::string_view line;
  std::int64_t held_in_all = 0;
  HeaderEnd end = HeaderEnd::complete;
  for (int number = 1; lines.next_or_empty(line) && !line.empty(); ++number) {
    if (lines.end() == LineEnd::length) {
      end = fail_long_line(fault, lines, handle, nullptr, number);
      break;
    }
    if (is_dropped_name(line)) continue;
    if (!*slot && room.elements) {
      *slot = std::move(room.elements);
      room.elements = std::move((*slot)->next);
    }
    if (!*slot) slot->reset(new (std::nothrow) ExtensionLine);
    const std::int64_t held = *slot ? store_extension(**slot, line, room) : -1;
    if (held <= 0) {
      if (held < 0) end = HeaderEnd::no_memory;
      break;
    }
    held_in_all += held;
    if (held_in_all > EXTENSION_ROOM_MAX) {
      end = HeaderEnd::too_large;
      break;
    }
    slot = &(*slot)->next;
  }
  // The elements left over go in front of those the room holds.
  if (*slot) {
    ExtensionLine* last = slot->get();
    while (last->next) last = last->next.get();
    last->next = std::move(room.elements);
    room.elements = std::move(*slot);
  }
  return end;
}

void note_cut(HeaderFault& fault, const HeaderLines& lines, const char* name) noexcept {
  if (lines.end() == LineEnd::nul && fault.cut_line == nullptr) fault.cut_line = name;
}

HeaderEnd fail_header(HeaderFault& fault, HeaderEnd end, const char* line = nullptr,
                      const char* why = nullptr) noexcept {
  fault.end = end;
  fault.line = line;
  fault.why = why;
  return end;
}

// A line that could not be read: the end of the file, or a read failure.
HeaderEnd missing_line(HeaderFault& fault, FileHandle handle, const char* line) noexcept {
  return fail_header(
      fault, HeaderEnd::damaged, line,
      host_read_error(handle) != 0 ? "cannot be read" : "is missing: the file ends before it");
}

// The reason of a damaged header, in `text` (room for `size` bytes).
void describe_fault(const HeaderFault& fault, char* text, std::size_t size) noexcept {
  if (fault.end == HeaderEnd::too_large)
    std::snprintf(text, size, "its additional lines take more than %lld bytes",
                  static_cast<long long>(EXTENSION_ROOM_MAX));
  else if (fault.long_length > 0 && fault.line != nullptr)
    std::snprintf(text, size, "its %s line is longer than %d characters: %lld", fault.line,
                  LINE_READ_SIZE - 1, static_cast<long long>(fault.long_length));
  else if (fault.long_length > 0)
    std::snprintf(text, size, "its additional line %d is longer than %d characters: %lld",
                  fault.long_extension, LINE_READ_SIZE - 1,
                  static_cast<long long>(fault.long_length));
  else if (fault.cut_line != nullptr)
    std::snprintf(text, size, "a NUL byte ends its %s line", fault.cut_line);
  else
    std::snprintf(text, size, "its %s line %s", fault.line, fault.why);
}

// Reads the fixed lines of a message header behind its From line, then its
// additional lines.
HeaderEnd read_message_lines(HeaderLines& lines, FileHandle handle, MessageHeader& header,
                             HeaderRoom& room, HeaderFault& fault) noexcept {
  struct Field {
    Text MessageHeader::*member;
    const char* name;
    bool required;
  };
  static constexpr Field FIELDS[] = {
      {&MessageHeader::to, "To", false},    {&MessageHeader::subject, "Subject", false},
      {&MessageHeader::date, "Date", true}, {&MessageHeader::area, "Area", false},
      {&MessageHeader::id, "ID", true},     {&MessageHeader::ref, "Ref", false},
  };
  std::string_view line;
  // Unrolled, each field's member and rules are constants in its copy.
#pragma GCC unroll 6
  for (const Field& field : FIELDS) {
    if (!lines.next(line)) return missing_line(fault, handle, field.name);
    if (lines.end() == LineEnd::length) return fail_long_line(fault, lines, handle, field.name);
    note_cut(fault, lines, field.name);
    Text& text = header.*field.member;
    if (!store_text(text, line, room)) return fail_header(fault, HeaderEnd::no_memory);
    if (field.required && !text)
      return fail_header(fault, HeaderEnd::damaged, field.name, "is empty");
  }
  const HeaderEnd end = read_extensions(lines, handle, header.extensions, room, fault);
  if (end != HeaderEnd::complete && end != HeaderEnd::damaged) fail_header(fault, end);
  return end;
}

// The fixed lines of a packet header behind its signature, then its
// additional lines.
HeaderEnd read_packet_lines(HeaderLines& lines, FileHandle handle, PacketHeader& header,
                            HeaderFault& fault) noexcept {
  struct Field {
    Text PacketHeader::*member;
    const char* name;
  };
  static constexpr Field FIELDS[] = {{&PacketHeader::from, "From"},
                                     {&PacketHeader::to, "To"},
                                     {&PacketHeader::creator, "Creator"},
                                     {&PacketHeader::password, "Password"},
                                     {&PacketHeader::area, "Area"}};
  std::string_view line;
  for (const Field& field : FIELDS) {
    if (!lines.next(line)) return missing_line(fault, handle, field.name);
    if (lines.end() == LineEnd::length) return fail_long_line(fault, lines, handle, field.name);
    note_cut(fault, lines, field.name);
    Text& text = header.*field.member;
    if (!pkt_store_text(text, line)) return fail_header(fault, HeaderEnd::no_memory);
    if (field.member == &PacketHeader::creator && !text)
      return fail_header(fault, HeaderEnd::damaged, field.name, "is empty");
  }
  if (!header.area && !header.to)
    return fail_header(fault, HeaderEnd::damaged, "To", "and its Area line are both empty");
  HeaderRoom room;
  const HeaderEnd end = read_extensions(lines, handle, header.extensions, room, fault);
  if (end != HeaderEnd::complete && end != HeaderEnd::damaged) fail_header(fault, end);
  return end;
}

// Describes the file at the handle's position as not a type 3 packet, from
// its first bytes.
void report_not_type3(const char* first_bytes, std::size_t count,
                      PacketDiagnostics& diagnostics) noexcept {
  char text[160];
  pkt_describe_not_type3(std::string_view(first_bytes, count), text, sizeof text);
  diagnostics.failure("%s", text);
}

}  // namespace

FileHandle pkt_open(FileHandle previous, const char* packet_name, PacketStatus* status,
                    PacketDiagnostics* diagnostics) noexcept {
  pkt_close(previous);
  const FileHandle handle =
      std::strcmp(packet_name, "-") == 0 ? host_open_standard_input() : host_open_read(packet_name);
  if (handle == NO_FILE) {
    *status = PS_OPEN_ERROR;
    // An open that a stop request cut short is not the file's fault.
    if (diagnostics != nullptr && !pkt_stop_requested())
      diagnostics->failure("%s", std::strerror(errno));
  }
  return handle;
}

FileHandle pkt_close(FileHandle handle) noexcept {
  if (handle != NO_FILE) host_close(handle);
  return NO_FILE;
}

char* pkt_read_line(char* buffer, int size, FileHandle handle) noexcept {
  buffer[0] = '\0';
  if (size <= 0 || host_eof(handle) != 0) return nullptr;
  // The bytes are looked at where they lie; only the line is copied.
  const char* bytes = nullptr;
  const std::int64_t count =
      host_peek(handle, static_cast<std::size_t>(size), &bytes, PeekUntil::line_end);
  if (count <= 0) return nullptr;
  const auto read = static_cast<std::size_t>(count);
  const LineCut cut = cut_line(bytes, read);
  std::memcpy(buffer, bytes, cut.length);
  buffer[cut.length] = '\0';
  host_consume(handle, bytes_passed(cut, read));
  return buffer;
}

PacketHeaderPtr pkt_read_header(FileHandle handle, PacketHeaderPtr previous, PacketStatus* status,
                                PacketDiagnostics* diagnostics) noexcept {
  PacketDiagnostics silent;
  PacketDiagnostics& report = diagnostics != nullptr ? *diagnostics : silent;
  *status = PS_NOT_TYPE3;
  if (previous) previous = pkt_free_header(std::move(previous));
  // The first bytes, kept for the report of a file that is no packet.
  char first_bytes[SIGNATURE_PEEK];
  std::size_t first_count = 0;
  if (diagnostics != nullptr) {
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle, sizeof first_bytes, &bytes);
    first_count = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (first_count > 0) std::memcpy(first_bytes, bytes, first_count);
  }
  HeaderLines lines(handle, report);
  std::string_view line;
  if (!lines.next(line) || line != "3ASCII") {
    // A signature that cannot be read is no sign of another format.
    if (host_read_error(handle) != 0)
      *status = PS_READ_ERROR;
    else
      report_not_type3(first_bytes, first_count, report);
    return nullptr;
  }

  *status = PS_BAD_PKT_HEADER;
  PacketHeaderPtr header = pkt_new_header();
  HeaderFault fault;
  const HeaderEnd end =
      header ? read_packet_lines(lines, handle, *header, fault) : HeaderEnd::no_memory;
  if (end == HeaderEnd::complete) {
    header->from_address = pkt_type3_party(header->from).address;
    header->to_address = pkt_type3_party(header->to).address;
    *status = PS_OK;
    return header;
  }
  if (pkt_stop_requested()) {
    *status = PS_READ_ERROR;
  } else if (end == HeaderEnd::no_memory) {
    *status = PS_NO_MEMORY;
    report.failure("out of memory while reading the packet header");
  } else if (host_read_error(handle) == 0) {
    char reason[160];
    describe_fault(fault, reason, sizeof reason);
    report.failure("bad packet header: %s", reason);
  }
  if (header) header = pkt_free_header(std::move(header));
  return nullptr;
}

MessageHeaderPtr pkt_read_msg_header(FileHandle handle, MessageHeaderPtr previous,
                                     PacketStatus* status,
                                     PacketDiagnostics* diagnostics) noexcept {
  HeaderRoom room;
  return pkt_read_msg_header_in(handle, std::move(previous), room, status, diagnostics);
}

MessageHeaderPtr pkt_read_msg_header_in(FileHandle handle, MessageHeaderPtr previous,
                                        HeaderRoom& room, PacketStatus* status,
                                        PacketDiagnostics* diagnostics) noexcept {
  return pkt_read_msg_start_in(handle, std::move(previous), room, nullptr, nullptr, status,
                               diagnostics);
}

// The packet ends at the empty line at `offset`; what stands behind it is
// not read but counted.
void pkt_report_early_end(FileHandle handle, std::int64_t offset,
                          PacketDiagnostics* diagnostics) noexcept {
  if (diagnostics == nullptr) return;
  // What the line's read passed over behind the line's own end (a NUL's
  // line leaves the file behind the whole read), and what it left.
  const std::int64_t position = host_tell(handle);
  const std::int64_t left_in_file = host_bytes_left(handle);
  if (position < 0 || left_in_file < 0 || offset < 0) return;
  const std::int64_t left = left_in_file + position - (offset + 1);
  if (left > 0)
    diagnostics->warning_at({PacketNoteKind::early_end, "packet end"}, offset, std::nullopt,
                            "the packet ends at byte %lld, where an empty line stands in the place "
                            "of a message's From line; the %lld bytes behind it are not read",
                            static_cast<long long>(offset), static_cast<long long>(left));
}

MessageHeaderPtr pkt_read_msg_start_in(FileHandle handle, MessageHeaderPtr previous,
                                       HeaderRoom& room, char* text, std::int16_t* length,
                                       PacketStatus* status, PacketDiagnostics* diagnostics,
                                       std::int64_t* early_end) noexcept {
  PacketDiagnostics silent;
  PacketDiagnostics& report = diagnostics != nullptr ? *diagnostics : silent;
  // The previous record is reused: its texts and list elements keep their
  // room, so that most messages allocate nothing.
  MessageHeaderPtr header = std::move(previous);
  for (int retries = 0;; ++retries) {
    // Asked to stop: no further message is begun.
    if (pkt_stop_requested()) {
      *status = PS_READ_ERROR;
      return nullptr;
    }
    *status = PS_END_OF_PKT;
    HeaderLines lines(handle, report);
    lines.resume(room.window);
    std::string_view line;
    if (!lines.next(line)) return nullptr;
    if (line.empty()) {
      lines.settle();
      if (early_end != nullptr)
        *early_end = lines.offset();
      else
        pkt_report_early_end(handle, lines.offset(), diagnostics);
      return nullptr;
    }
    report.progress().begin_message(lines.offset());
    HeaderFault fault;
    note_cut(fault, lines, "From");
    if (!header) header = pkt_new_msg_header();
    HeaderEnd end = HeaderEnd::no_memory;
    if (lines.end() == LineEnd::length)
      end = fail_long_line(fault, lines, handle, "From");
    else if (header && store_text(header->from, line, room))
      end = read_message_lines(lines, handle, *header, room, fault);
    if (end == HeaderEnd::complete) {
      *status = PS_OK;
      if (text == nullptr) return header;
      // The window mostly holds the text's NUL too: no read of its own.
      const std::size_t chunk = lines.take_text(text);
      if (chunk > 0) {
        *length = static_cast<std::int16_t>(chunk);
        lines.keep(room.window);
        return header;
      }
      lines.settle();
      *length = pkt_read_text(handle, text, TEXT_CHUNK_SIZE, status);
      return header;
    }
    if (end == HeaderEnd::no_memory) {
      *status = PS_NO_MEMORY;
      report.failure("out of memory while reading message %lld at byte %lld",
                     static_cast<long long>(report.progress().message_number),
                     static_cast<long long>(report.progress().message_offset));
      return nullptr;
    }
    // Damaged: skip through this message's NUL and try the next one.
    *status = PS_BAD_MSG_HEADER;
    lines.settle();
    char reason[160];
    describe_fault(fault, reason, sizeof reason);
    const std::int64_t skipped = pkt_skip_message(handle, status);
    // A header that a stop request cut short is no damage: the message in
    // hand is dropped without a word.
    if (pkt_stop_requested()) {
      *status = PS_READ_ERROR;
      return nullptr;
    }
    if (skipped == -1) {
      if (*status == PS_END_OF_PKT)
        report.message_warning(DAMAGED_HEADER, "damaged header at the end of the file: %s", reason);
      return nullptr;
    }
    report.message_warning(DAMAGED_HEADER, "damaged header skipped: %s", reason);
    if (retries == MSG_HEADER_RETRIES) {
      *status = PS_BAD_MSG_HEADER;
      report.failure("%d damaged message headers in a row: processing stops at byte %lld",
                     MSG_HEADER_RETRIES + 1, static_cast<long long>(host_tell(handle)));
      return nullptr;
    }
  }
}
std::int64_t pkt_skip_message(FileHandle handle, PacketStatus* status) noexcept {
  for (;;) {
    if (pkt_stop_requested()) {
      *status = PS_READ_ERROR;
      return -1;
    }
    if (host_eof(handle) != 0) {
      *status = PS_END_OF_PKT;
      return -1;
    }
    const std::int64_t start = host_tell(handle);
    const char* bytes = nullptr;
    const std::int64_t count = host_peek(handle, SKIP_BLOCK_SIZE, &bytes, PeekUntil::nul);
    if (count < 0) {
      *status = PS_READ_ERROR;
      return -1;
    }
    if (count == 0) {
      *status = PS_END_OF_PKT;
      return -1;
    }
    const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(count));
    if (nul == nullptr) {
      host_consume(handle, static_cast<std::size_t>(count));
      continue;
    }
    const auto index = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
    host_consume(handle, index + 1);
    // Without a known start the skip still counts as done.
    return start < 0 ? 0 : start + static_cast<std::int64_t>(index) + 1;
  }
}

std::int16_t pkt_read_text(FileHandle handle, char* buffer, std::int16_t size,
                           PacketStatus* status) noexcept {
  *status = PS_OK;
  if (size <= 0) return 0;
  if (pkt_stop_requested()) {
    *status = PS_READ_ERROR;
    return -1;
  }
  // As many bytes as are left, up to `size`: the peek yields fewer only
  // where the file ends, and none at its end, or where those that came
  // hold the NUL that ends the text.
  const char* bytes = nullptr;
  const std::int64_t count =
      host_peek(handle, static_cast<std::size_t>(size), &bytes, PeekUntil::nul);
  if (count < 0) {
    *status = PS_READ_ERROR;
    return -1;
  }
  if (count == 0) return 0;
  // Only the chunk is copied: the bytes up to and including the first NUL,
  // or all of them.
  const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(count));
  const auto chunk = nul != nullptr
                         ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) + 1
                         : static_cast<std::size_t>(count);
  std::memcpy(buffer, bytes, chunk);
  host_consume(handle, chunk);
  return static_cast<std::int16_t>(chunk);
}
