// Display lines of decoded texts by columns.
#include "column_layout.h"

#include <cwchar>
#include <new>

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

bool upper_hex(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// True where `text` begins with \xNN, as a decoder shows a byte.
bool shown_byte_at(std::string_view text) noexcept {
  return text.size() >= 4 && text[0] == '\\' && text[1] == 'x' && upper_hex(text[2]) &&
         upper_hex(text[3]);
}

}  // namespace

ColumnLayout::ColumnLayout(std::size_t piece_room, OutputForm form) : form_(form) {
  pending_.reserve(piece_room + LINE_BYTES_MAX);
}

void ColumnLayout::put_line(Listing& listing, std::string_view line) noexcept {
  // The line is in the visible form already but for a CR, which only the
  // one character more of a line that begins with a blank can bring.
  listing.put_visible(line.data(), line.size(), form_, VisiblePlace::line);
  listing.put('\n');
}

std::size_t ColumnLayout::skip_blanks(std::size_t at, bool text_ends) noexcept {
  while (at < pending_.size() && pending_[at] == ' ') ++at;
  skipping_blanks_ = at == pending_.size() && !text_ends;
  return at;
}

std::size_t ColumnLayout::cut_lines(Listing& listing, bool text_ends) noexcept {
  const std::string_view text = pending_;
  std::size_t start = skipping_blanks_ ? skip_blanks(0, text_ends) : 0;
  while (start < text.size()) {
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
      put_line(listing, text.substr(start, at - start));
      start = at + 1;
      continue;
    }
    if (!behind) {
      if (!text_ends) break;  // the line may go on in the next piece
      if (columns < WIDTH) {
        put_line(listing, text.substr(start));
        start = text.size();
        continue;
      }
    }
    // A line at the bound of its bytes is cut as one at the width.
    if (behind && text[at] == ' ') {
      put_line(listing, text.substr(start, at - start));
      start = skip_blanks(at, text_ends);
    } else if (wraps) {
      put_line(listing, text.substr(start, wrap_end - start));
      start = wrap_blank + 1;
    } else if (behind && text[start] == ' ') {
      put_line(listing, text.substr(start, at + next.length - start));
      start = at + next.length;
    } else {
      put_line(listing, text.substr(start, at - start));
      start = at;
    }
  }
  return start;
}

bool ColumnLayout::list(Listing& listing, std::string_view piece) noexcept {
  try {
    pkt_append_visible(pending_, piece, form_, VisiblePlace::text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  pending_.erase(0, cut_lines(listing, false));
  return true;
}

void ColumnLayout::finish(Listing& listing) noexcept {
  cut_lines(listing, true);
  pending_.clear();
  skipping_blanks_ = false;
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
