// The display lines of a decoded text: 80 columns of characters, each as
// wide as the terminal shows it (wcwidth), cut by the rules by which
// TextLayout cuts bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "listing.h"

// A text comes in pieces, as it is decoded chunk by chunk, and is cut as if
// it came in one. The pieces are in the character set of the locale
// (LC_CTYPE, which must be set), and are shown in its visible form, their
// CR ending their lines; the columns are those of the visible form. A line ends
// at a CR that stands within its 80 columns; else it is wrapped at its last
// blank behind its first character (the blanks before that blank dropped
// too); a line of the full width followed by a blank drops the blanks
// behind it; a blank and a word too long for the line take one character
// more; a word longer than the line is cut. A character that does not fit
// the columns left goes to the next line; characters of no width stay with
// the one before them. A line that would take more than LINE_BYTES_MAX
// bytes, which only a run of characters of no width makes, is cut there as
// at the width.
class ColumnLayout {
 public:
  static constexpr std::size_t LINE_BYTES_MAX = 1024;

  // Room for the pieces of a chunk in `form`, the visible form of the
  // locale, so that listing them allocates nothing.
  ColumnLayout(std::size_t piece_room, OutputForm form);

  // Lists the display lines that `piece` completes, each with a newline,
  // and keeps the start of a line whose end it does not show yet. False,
  // with nothing listed, when memory is exhausted.
  bool list(Listing& listing, std::string_view piece) noexcept;

  // The text has ended: lists what is kept.
  void finish(Listing& listing) noexcept;

 private:
  // Lists the lines of pending_ from its start; `text_ends` where the text
  // ends with it. Yields the bytes of pending_ that are done with.
  std::size_t cut_lines(Listing& listing, bool text_ends) noexcept;
  // Steps over the blanks at `at` that a line of the full width left
  // behind it, which may run on into the next piece.
  std::size_t skip_blanks(std::size_t at, bool text_ends) noexcept;
  // Writes a display line and its newline.
  void put_line(Listing& listing, std::string_view line) noexcept;

  OutputForm form_;
  std::string pending_;  // the text that is not listed yet, in the visible form
  bool skipping_blanks_ = false;
};

// The visible forms of append_column.
void append_visible_column(std::string& line, std::string_view text, std::size_t width,
                           OutputForm form);

// Appends `text` to `line` as a column of `width` columns and a blank: in
// the raw form its first `width` bytes; in a visible form, shown so (a
// column keeps no control character) and cut by the columns that its
// characters take in the locale (LC_CTYPE, which must be set), never
// inside what shows one byte or character (the \xNN of a decoder's too).
// Blanks fill the column up to its width. Throws std::bad_alloc when
// memory is exhausted. Inline, as every column of every line of the
// summary takes it.
inline void append_column(std::string& line, std::string_view text, std::size_t width,
                          OutputForm form) {
  if (form != OutputForm::raw) {
    append_visible_column(line, text, width, form);
    return;
  }
  text = text.substr(0, width);
  line.append(text);
  line.append(width - text.size(), ' ');
  line += ' ';
}
