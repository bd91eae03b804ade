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

// Writes a display line; a CR, which only the one character more of a line
// that begins with a blank can bring, in the form a terminal takes as
// text.
void put_line(Listing& listing, std::string_view line) noexcept {
  if (!line.empty() && line.back() == '\r') {
    listing.put_shown(line.data(), line.size() - 1);
    listing.put_shown("^M\n", 3);
    return;
  }
  listing.put_shown(line.data(), line.size());
  listing.put_shown("\n", 1);
}

}  // namespace

ColumnLayout::ColumnLayout(std::size_t piece_room) {
  pending_.reserve(piece_room + LINE_BYTES_MAX);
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
    pending_.append(piece);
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
