// Display lines of a message's text across its chunks.
#include "text_layout.h"

#include <algorithm>
#include <cstring>

#include "ascii_rules.h"

namespace {

// The most of the text that one display line looks at: the width and the
// character behind it.
constexpr std::size_t LINE_REACH = DISPLAY_WIDTH + 1;

}  // namespace

const char* TextLayout::skip_blanks(const char* cursor, const char* stop) noexcept {
  if (!skipping_blanks_) return cursor;
  while (cursor < stop && *cursor == ' ') ++cursor;
  if (cursor < stop) skipping_blanks_ = false;
  return cursor;
}

void TextLayout::keep(const char* start, const char* stop) noexcept {
  kept_size_ = static_cast<std::size_t>(stop - start);
  std::memcpy(kept_, start, kept_size_);
  kept_[kept_size_] = '\0';
}

const char* TextLayout::cut_lines(Listing& listing, const char* start, const char* last_start,
                                  const char* stop, bool text_ends) noexcept {
  if (listing.form() == OutputForm::raw)
    return cut_lines_in<false>(listing, start, last_start, stop, text_ends);
  return cut_lines_in<true>(listing, start, last_start, stop, text_ends);
}

template <bool Visible>
const char* TextLayout::cut_lines_in(Listing& listing, const char* start, const char* last_start,
                                     const char* stop, bool text_ends) noexcept {
  const char* cursor = start;
  const auto next_cr = [stop](const char* from) {
    const void* found = std::memchr(from, '\r', static_cast<std::size_t>(stop - from));
    return found != nullptr ? static_cast<const char*>(found) : stop;
  };
  // The first CR at or behind the cursor, `stop` if none: looked for once
  // per text line, not once per display line. In the visible form,
  // `kept_end` is the end of the run at the cursor that a display line
  // keeps as it stands, found by the same scan as the CR behind it where
  // the text line is all such bytes, as mostly: the lines that lie in it
  // are written as in the raw form.
  const char* kept_end = stop;
  const auto kept_run = [stop](const char* from) {
    return from +
           pkt_visible_ascii_run(from, static_cast<std::size_t>(stop - from), VisiblePlace::line);
  };
  const auto find_cr = [&](const char* from) {
    if (!Visible) return next_cr(from);
    kept_end = kept_run(from);
    return kept_end < stop && *kept_end == '\r' ? kept_end : next_cr(kept_end);
  };
  const char* cr = find_cr(start);
  while (cursor < last_start) {
    if (cr < cursor) cr = find_cr(cursor);
    if (Visible && kept_end < cursor) kept_end = kept_run(cursor);
    const auto left = static_cast<std::size_t>(stop - cursor);
    const auto put_line = [&listing, cursor, left, kept_end](std::size_t size) {
      if (Visible && cursor + size > kept_end)
        listing.put_visible_line(cursor, size);
      else if (left >= LINE_REACH)
        listing.put_line_within<LINE_REACH>(cursor, size);
      else
        listing.put_line(cursor, size);
    };
    // A CR within the width ends the line; it is not part of it.
    if (cr < stop && cr - cursor < DISPLAY_WIDTH) {
      put_line(static_cast<std::size_t>(cr - cursor));
      cursor = cr + 1;
      continue;
    }
    // Without a CR, a line is known once its reach is there.
    if (left < LINE_REACH) {
      if (!text_ends) break;
      if (left < DISPLAY_WIDTH) {  // the text ends within the width
        put_line(left);
        cursor = stop;
        continue;
      }
    }
    const DisplayCut cut = cut_at_width(cursor, DISPLAY_WIDTH, stop);
    put_line(cut.size);
    // A line of the full width followed by a blank: the blanks behind it
    // are dropped, and they may run on past `stop`.
    if (!text_ends && cut.next == stop && cut.size == DISPLAY_WIDTH && cursor[DISPLAY_WIDTH] == ' ')
      skipping_blanks_ = true;
    cursor = cut.next;
  }
  return cursor;
}

void TextLayout::list_chunk(Listing& listing, char* text, std::int16_t length) noexcept {
  text[length] = '\0';
  // A chunk holds no NUL but the one that ends the message, if any.
  const bool ends = pkt_chunk_ends_text(text, length);
  const char* const end = text + length - (ends ? 1 : 0);
  const char* cursor = skip_blanks(text, end);
  if (kept_size_ > 0) {
    // The lines that begin in the kept characters, cut from them and as
    // much of the chunk as such a line can reach.
    char joined[sizeof kept_ + LINE_REACH];
    const std::size_t kept = kept_size_;
    const std::size_t taken = std::min(static_cast<std::size_t>(end - cursor), LINE_REACH);
    std::memcpy(joined, kept_, kept);
    std::memcpy(joined + kept, cursor, taken);
    joined[kept + taken] = '\0';
    kept_size_ = 0;
    const char* const joined_end = joined + kept + taken;
    const bool whole_chunk = cursor + taken == end;
    const char* stopped = cut_lines(listing, joined, whole_chunk ? joined_end : joined + kept,
                                    joined_end, whole_chunk && ends);
    if (whole_chunk) {
      keep(stopped, joined_end);
      return;
    }
    cursor = skip_blanks(cursor + (stopped - (joined + kept)), end);
  }
  keep(cut_lines(listing, cursor, end, end, ends), end);
}

void TextLayout::finish(Listing& listing) noexcept {
  if (kept_size_ > 0) cut_lines(listing, kept_, kept_ + kept_size_, kept_ + kept_size_, true);
  kept_size_ = 0;
  skipping_blanks_ = false;
}
