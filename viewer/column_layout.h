// The display lines of a decoded text: 80 columns of characters, each as
// wide as the terminal shows it (wcwidth), cut by the rules by which
// TextLayout cuts bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "byte_forms.h"
#include "listing.h"

// The forms in which a decoded text of a character set of single bytes is
// cut into lines (ColumnLayout::list_bytes): of each byte, the visible form
// of what it decodes into, and whether each character of that takes one
// column.
struct ShownBytes {
  std::unique_ptr<ByteForms> forms;
  bool narrow[256] = {};
  bool all_narrow = true;
};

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
//
// Lines whose characters each take one column, as ASCII and most of the
// characters of the world's alphabets do, are cut by counting the bytes
// that begin characters (pkt_character_start); the characters of other
// lines are measured one by one (mbrtowc and wcwidth), which is also what
// Cutting::by_characters asks for every line, the plain reference.
class ColumnLayout {
 public:
  static constexpr std::size_t LINE_BYTES_MAX = 1024;

  enum class Cutting { fast, by_characters };

  // Room for the pieces of a chunk in `form`, the visible form of the
  // locale, so that listing them mostly allocates nothing. Throws
  // std::bad_alloc when memory is exhausted.
  ColumnLayout(std::size_t piece_room, OutputForm form, Cutting cutting = Cutting::fast);

  // Lists the display lines that `piece` completes, each with a newline,
  // and keeps the start of a line whose end it does not show yet. False,
  // with nothing listed, when memory is exhausted.
  bool list(Listing& listing, std::string_view piece) noexcept;

  // The same for the `size` bytes at `bytes` of a character set of single
  // bytes, shown in the forms of `shown`; the bytes that they show as \xNN
  // are added to `undecodable`.
  bool list_bytes(Listing& listing, const ShownBytes& shown, const char* bytes, std::size_t size,
                  std::uint64_t& undecodable) noexcept;

  // The text has ended: lists what is kept.
  void finish(Listing& listing) noexcept;

  // The forms of the bytes that `decoded` gives (a decoder's byte_forms()),
  // as the layout of `form` shows them; none where the visible form of one
  // is longer than ByteForms::ROOM. Throws std::bad_alloc when memory is
  // exhausted.
  std::unique_ptr<ShownBytes> shown_bytes(const ByteForms& decoded) const;

 private:
  // Makes room for `size` more bytes of text; false when memory is
  // exhausted.
  bool reserve(std::size_t size) noexcept;
  // Lists the lines of the text from its start; `text_ends` where the text
  // ends with it. Yields the bytes that are done with.
  std::size_t cut_lines(Listing& listing, bool text_ends) noexcept;
  // The cut of the line at `start` by counting the characters, all of one
  // column: false where the line may reach into the bytes from `limit` on,
  // which are not known to be such characters, short of the text's end.
  bool cut_narrow(Listing& listing, std::size_t& start, std::size_t limit, bool text_ends,
                  bool& kept) noexcept;
  // The cut of the line at `start`, character by character.
  void cut_by_characters(Listing& listing, std::size_t& start, bool text_ends, bool& kept) noexcept;
  // Steps over the blanks at `at` that a line of the full width left
  // behind it, which may run on into the next piece.
  std::size_t skip_blanks(std::size_t at, bool text_ends) noexcept;
  // Writes a display line and its newline; `may_end_with_cr` for the one
  // character more of a line that begins with a blank, which may be a CR.
  void put_line(Listing& listing, std::size_t start, std::size_t end,
                bool may_end_with_cr = false) noexcept;
  // Drops the first `done` bytes of the text, listed.
  void consume(std::size_t done) noexcept;
  // Marks the bytes from `from` to `to` as holding characters of other
  // widths than one column.
  void mark_mixed(std::size_t from, std::size_t to) noexcept;

  OutputForm form_;
  // Whether the bytes that begin characters are known without the locale:
  // in UTF-8, and in a locale of single bytes.
  bool characters_by_bytes_;
  Cutting cutting_;
  // The text that is not listed yet, in the visible form.
  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // The bytes of the text from mixed_begin_ to mixed_end_ hold all its
  // characters that may take other than one column.
  std::size_t mixed_begin_ = 0;
  std::size_t mixed_end_ = 0;
  // In a text of one byte a character, the first CR at or behind the start
  // of the line in hand, size_ where there is none; UNKNOWN where not
  // looked for.
  static constexpr std::size_t UNKNOWN = static_cast<std::size_t>(-1);
  std::size_t cr_ = UNKNOWN;
  // The longest line copied as a piece of a fixed size.
  static constexpr std::size_t SHORT_LINE = 96;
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
