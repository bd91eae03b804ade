// Display lines of decoded texts by columns.
#include "column_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>

#include "byte_words.h"
#include "display_line.h"

namespace {

constexpr std::size_t WIDTH = 80;

struct Character {
  std::size_t length;  // in bytes
  std::size_t width;   // in columns
};

// The character at `at`, of which `left` bytes are there. TAB and LF take a
// column, as a byte does in TextLayout; so does a character that the locale
// does not know, or one it gives no width (-1).
Character character_at(const char* at, std::size_t left) noexcept {
  const auto byte = static_cast<unsigned char>(*at);
  if (byte < 0x80) return {1, 1};
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t length = std::mbrtowc(&wide, at, left, &state);
  if (length == 0 || length > left) return {1, 1};
  const int width = wcwidth(wide);
  return {length, width < 0 ? 1 : static_cast<std::size_t>(width)};
}

// True where every character of `form`, a visible form in `shown`, takes
// one column, and begins where the layout counts one: at a byte that is no
// UTF-8 continuation byte, or at every byte in a locale of single bytes.
bool narrow_form(std::string_view form, OutputForm shown) noexcept {
  for (std::size_t at = 0; at < form.size();) {
    const Character next = character_at(form.data() + at, form.size() - at);
    if (next.width != 1) return false;
    if (shown == OutputForm::visible_utf8) {
      for (std::size_t i = 1; i < next.length; ++i)
        if ((static_cast<unsigned char>(form[at + i]) & 0xC0) != 0x80) return false;
      if (at + next.length < form.size() &&
          (static_cast<unsigned char>(form[at + next.length]) & 0xC0) == 0x80)
        return false;
    } else if (next.length != 1) {
      return false;
    }
    at += next.length;
  }
  return true;
}

bool upper_hex(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// True where `text` begins with \xNN, as a decoder shows a byte.
bool shown_byte_at(std::string_view text) noexcept {
  return text.size() >= 4 && text[0] == '\\' && text[1] == 'x' && upper_hex(text[2]) &&
         upper_hex(text[3]);
}

}  // namespace

ColumnLayout::ColumnLayout(std::size_t piece_room, OutputForm form, Cutting cutting)
    : form_(form),
      characters_by_bytes_(form == OutputForm::visible_utf8 || MB_CUR_MAX == 1),
      cutting_(cutting),
      text_(new char[piece_room + LINE_BYTES_MAX]),
      capacity_(piece_room + LINE_BYTES_MAX) {}

bool ColumnLayout::reserve(std::size_t size) noexcept {
  if (size <= capacity_ - size_) return true;
  const std::size_t capacity = std::max(2 * capacity_, size_ + size);
  std::unique_ptr<char[]> larger(new (std::nothrow) char[capacity]);
  if (!larger) return false;
  std::memcpy(larger.get(), text_.get(), size_);
  text_ = std::move(larger);
  capacity_ = capacity;
  return true;
}

void ColumnLayout::mark_mixed(std::size_t from, std::size_t to) noexcept {
  if (mixed_begin_ == mixed_end_) {
    mixed_begin_ = from;
    mixed_end_ = to;
    return;
  }
  mixed_begin_ = std::min(mixed_begin_, from);
  mixed_end_ = std::max(mixed_end_, to);
}

void ColumnLayout::put_line(Listing& listing, std::size_t start, std::size_t end,
                            bool may_end_with_cr) noexcept {
  // The line is in the visible form already but for a CR, which only the
  // one character more of a line that begins with a blank can bring.
  const char* const line = text_.get() + start;
  const std::size_t size = end - start;
  if (may_end_with_cr && size > 0 && line[size - 1] == '\r') {
    listing.put_visible(line, size, form_, VisiblePlace::line);
    listing.put('\n');
    return;
  }
  // A copy of a fixed size, within the room of the text, for the lines of
  // one byte a character and most others.
  if (size <= SHORT_LINE && start + SHORT_LINE <= capacity_)
    listing.put_line_within<SHORT_LINE>(line, size);
  else
    listing.put_line(line, size);
}

std::size_t ColumnLayout::skip_blanks(std::size_t at, bool text_ends) noexcept {
  const char* const text = text_.get();
  while (at < size_ && text[at] == ' ') ++at;
  skipping_blanks_ = at == size_ && !text_ends;
  return at;
}

void ColumnLayout::cut_by_characters(Listing& listing, std::size_t& start, bool text_ends,
                                     bool& kept) noexcept {
  const std::string_view text(text_.get(), size_);
  std::size_t columns = 0;
  std::size_t at = start;      // behind the characters that fit
  std::size_t index = 0;       // of the character at `at` in the line
  std::size_t kept_end = 0;    // behind the last character but a blank
  std::size_t wrap_blank = 0;  // the last blank behind the first character
  std::size_t wrap_end = 0;    // the line's end where it wraps there
  bool wraps = false;
  bool behind = false;  // a character stands behind those that fit
  Character next{0, 0};
  for (; at < text.size(); at += next.length, ++index) {
    next = character_at(text.data() + at, text.size() - at);
    if (text[at] == '\r' && columns + 1 <= WIDTH) break;
    if (columns + next.width > WIDTH || at + next.length - start > LINE_BYTES_MAX) {
      behind = true;
      break;
    }
    if (index > 0 && text[at] == ' ') {
      wraps = true;
      wrap_blank = at;
      wrap_end = kept_end;
    } else {
      kept_end = at + next.length;
    }
    columns += next.width;
  }
  if (at < text.size() && !behind) {  // a CR within the width
    put_line(listing, start, at);
    start = at + 1;
    return;
  }
  if (!behind) {
    if (!text_ends) {  // the line may go on in the next piece
      kept = true;
      return;
    }
    if (columns < WIDTH) {
      put_line(listing, start, text.size());
      start = text.size();
      return;
    }
  }
  // A line at the bound of its bytes is cut as one at the width.
  if (behind && text[at] == ' ') {
    put_line(listing, start, at);
    start = skip_blanks(at, text_ends);
  } else if (wraps) {
    put_line(listing, start, wrap_end);
    start = wrap_blank + 1;
  } else if (behind && text[start] == ' ') {
    put_line(listing, start, at + next.length, true);
    start = at + next.length;
  } else {
    put_line(listing, start, at);
    start = at;
  }
}

bool ColumnLayout::cut_narrow(Listing& listing, std::size_t& start, std::size_t limit,
                              bool text_ends, bool& kept) noexcept {
  const char* const text = text_.get() + start;
  const std::size_t known = limit - start;
  const auto character_start = [&](const char* from, std::size_t count, std::size_t n) {
    return form_ == OutputForm::visible_utf8 ? pkt_character_start(from, count, n)
                                             : std::min(count, n);
  };
  // A CR within the width ends the line; it is not part of it. Else the
  // line ends behind the first WIDTH characters, at the character behind
  // them, if any.
  DisplayLineEnd line_end{0, false};
  if (form_ == OutputForm::visible_utf8) {
    line_end = pkt_line_end(text, known, WIDTH);
  } else {
    // Each byte a character: the CR is looked for once per text line, not
    // once per display line.
    if (cr_ == UNKNOWN || cr_ < start) {
      const void* cr = std::memchr(text, '\r', size_ - start);
      cr_ = cr != nullptr ? start + static_cast<std::size_t>(static_cast<const char*>(cr) - text)
                          : size_;
    }
    const std::size_t taken = std::min(known, WIDTH);
    line_end =
        cr_ - start < taken ? DisplayLineEnd{cr_ - start, true} : DisplayLineEnd{taken, false};
  }
  if (line_end.cr) {
    put_line(listing, start, start + line_end.at);
    start += line_end.at + 1;
    return true;
  }
  const std::size_t behind = line_end.at;
  if (behind == known) {
    // The line may reach into characters not known to take one column.
    if (limit < size_) return false;
    if (!text_ends) {  // the line may go on in the next piece
      kept = true;
      return true;
    }
    if (character_start(text, known, WIDTH - 1) == known) {  // fewer than WIDTH characters
      put_line(listing, start, size_);
      start = size_;
      return true;
    }
  }
  const bool has_next = behind < known;
  // The line fits exactly; the blanks behind it are dropped.
  if (has_next && text[behind] == ' ') {
    put_line(listing, start, start + behind);
    start = skip_blanks(start + behind, text_ends);
    return true;
  }
  // Wrap at the last blank behind the first character, dropping the blanks
  // before it too, but never the first character.
  const std::size_t first = character_start(text, behind, 1);
  const std::size_t behind_blank = display_detail::behind_last(text, first, behind, true);
  if (behind_blank > first) {
    const std::size_t blank = behind_blank - 1;
    put_line(listing, start, start + display_detail::behind_last(text, first, blank, false));
    start += blank + 1;
    return true;
  }
  // A blank and a word too long for the line: the line takes one character
  // more, so that it shows more than the blank alone.
  if (has_next && text[0] == ' ') {
    const std::size_t end = behind + character_start(text + behind, known - behind, 1);
    put_line(listing, start, start + end, true);
    start += end;
    return true;
  }
  put_line(listing, start, start + behind);
  start += behind;
  return true;
}

std::size_t ColumnLayout::cut_lines(Listing& listing, bool text_ends) noexcept {
  std::size_t start = skipping_blanks_ ? skip_blanks(0, text_ends) : 0;
  bool kept = false;
  while (start < size_ && !kept) {
    if (cutting_ == Cutting::fast && characters_by_bytes_) {
      // The characters from the start up to the mixed bytes, or all behind
      // them, take one column each.
      const std::size_t limit =
          start >= mixed_end_ ? size_ : std::max(start, std::min(mixed_begin_, size_));
      if (cut_narrow(listing, start, limit, text_ends, kept)) continue;
    }
    cut_by_characters(listing, start, text_ends, kept);
  }
  return start;
}

void ColumnLayout::consume(std::size_t done) noexcept {
  std::memmove(text_.get(), text_.get() + done, size_ - done);
  size_ -= done;
  // A CR found stays where it is; none found up to the end is not known of
  // the text that comes next.
  cr_ = cr_ != UNKNOWN && cr_ >= done && cr_ < size_ + done ? cr_ - done : UNKNOWN;
  if (mixed_end_ <= done) {
    mixed_begin_ = mixed_end_ = 0;
    return;
  }
  mixed_begin_ = mixed_begin_ > done ? mixed_begin_ - done : 0;
  mixed_end_ -= done;
}

bool ColumnLayout::list(Listing& listing, std::string_view piece) noexcept {
  if (!reserve(VISIBLE_GROWTH_MAX * piece.size() + VISIBLE_UNIT_ROOM)) return false;
  const std::size_t begin = size_;
  size_ = static_cast<std::size_t>(pkt_write_visible_into(text_.get() + size_, piece.data(),
                                                          piece.size(), form_, VisiblePlace::text) -
                                   text_.get());
  // ASCII takes one column a character; of the rest, the locale tells.
  if (!characters_by_bytes_) {
    mark_mixed(begin, size_);
  } else {
    const char* const text = text_.get();
    std::size_t first = begin;
    while (first < size_ && static_cast<unsigned char>(text[first]) < 0x80)
      first += pkt_ascii_run(text + first, size_ - first);
    if (first < size_) {
      std::size_t last = size_;
      while (static_cast<unsigned char>(text[last - 1]) < 0x80) --last;
      mark_mixed(first, last);
    }
  }
  consume(cut_lines(listing, false));
  return true;
}

bool ColumnLayout::list_bytes(Listing& listing, const ShownBytes& shown, const char* bytes,
                              std::size_t size, std::uint64_t& undecodable) noexcept {
  if (!reserve(shown.forms->room_for(size))) return false;
  const std::size_t begin = size_;
  size_ = static_cast<std::size_t>(
      shown.forms->write(bytes, size, text_.get() + begin, undecodable) - text_.get());
  // The forms of the bytes that take other than one column a character.
  const auto narrow = [&shown, bytes](std::size_t i) {
    return shown.narrow[static_cast<unsigned char>(bytes[i])];
  };
  std::size_t first = shown.all_narrow ? size : 0;
  while (first < size && narrow(first)) ++first;
  if (first < size) {
    std::size_t last = size;
    while (narrow(last - 1)) --last;
    std::size_t from = begin;
    for (std::size_t i = 0; i < first; ++i)
      from += shown.forms->size[static_cast<unsigned char>(bytes[i])];
    std::size_t to = size_;
    for (std::size_t i = last; i < size; ++i)
      to -= shown.forms->size[static_cast<unsigned char>(bytes[i])];
    mark_mixed(from, to);
  }
  consume(cut_lines(listing, false));
  return true;
}

void ColumnLayout::finish(Listing& listing) noexcept {
  cut_lines(listing, true);
  size_ = 0;
  cr_ = UNKNOWN;
  mixed_begin_ = mixed_end_ = 0;
  skipping_blanks_ = false;
}

std::unique_ptr<ShownBytes> ColumnLayout::shown_bytes(const ByteForms& decoded) const {
  auto shown = std::make_unique<ShownBytes>();
  shown->forms = visible_byte_forms(decoded, form_, VisiblePlace::text);
  if (!shown->forms) return nullptr;
  for (std::size_t byte = 0; byte < std::size(shown->narrow); ++byte) {
    const std::string_view form(shown->forms->bytes[byte], shown->forms->size[byte]);
    shown->narrow[byte] = characters_by_bytes_ && narrow_form(form, form_);
    if (!shown->narrow[byte]) shown->all_narrow = false;
  }
  return shown;
}

void append_visible_column(std::string& line, std::string_view text, std::size_t width,
                           OutputForm form) {
  std::size_t columns = 0;
  while (!text.empty()) {
    const VisiblePiece piece =
        pkt_visible_piece(text.data(), text.size(), form, VisiblePlace::column);
    std::size_t at = 0;
    while (at < piece.kept) {
      // A \xNN that a decoder wrote for a byte stays whole.
      const Character next = shown_byte_at(text.substr(at, piece.kept - at))
                                 ? Character{4, 4}
                                 : character_at(text.data() + at, piece.kept - at);
      if (columns + next.width > width) break;
      columns += next.width;
      at += next.length;
    }
    line.append(text.data(), at);
    if (at < piece.kept || piece.unit == 0 || columns + piece.shown_size > width) break;
    line.append(piece.shown, piece.shown_size);
    columns += piece.shown_size;
    text.remove_prefix(piece.kept + piece.unit);
  }
  line.append(width - columns, ' ');
  line += ' ';
}
