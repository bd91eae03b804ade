// The display lines of a message's text, cut as one piece although the
// text comes in chunks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display_line.h"
#include "listing.h"

// The viewer's hooks share one for the whole run, as their context, and
// take the run's output form from it. Every display line is written with a
// newline behind it.
class TextLayout {
 public:
  TextLayout() noexcept = default;
  // A layout for a run whose listing is written in `form`.
  explicit TextLayout(OutputForm form) noexcept : form_(form) {}

  // The form in which the run's listing is written.
  OutputForm form() const noexcept { return form_; }

  // Lists the chunk (length bytes, possibly ending with the text's NUL);
  // writes a terminator at text[length]. Where the chunk does not show yet
  // how a line ends, that line is kept for the next chunk or the end.
  void list_chunk(Listing& listing, char* text, std::int16_t length) noexcept;

  // The message's text has ended: lists what is kept.
  void finish(Listing& listing) noexcept;

 private:
  // Lists the lines that begin before `last_start`, cut from the text from
  // `start` to `stop` (which holds a NUL); `text_ends` when the text ends
  // at `stop`. Yields where it stopped: where the next line begins, or
  // where a line begins whose end lies beyond `stop`. The listing's form
  // is asked once for all of them.
  const char* cut_lines(Listing& listing, const char* start, const char* last_start,
                        const char* stop, bool text_ends) noexcept;
  // The same, the lines written in the visible form or in the raw one.
  template <bool Visible>
  const char* cut_lines_in(Listing& listing, const char* start, const char* last_start,
                           const char* stop, bool text_ends) noexcept;
  // Steps over the blanks that a line filled to the width leaves behind it.
  const char* skip_blanks(const char* cursor, const char* stop) noexcept;
  void keep(const char* start, const char* stop) noexcept;

  // The start of a line whose end the last chunk did not show: fewer
  // characters than a line can take, with no CR among them.
  char kept_[DISPLAY_WIDTH + 2] = {};
  std::size_t kept_size_ = 0;
  // A line of the full width ended with the chunk, and the blanks behind
  // it may go on in the next one.
  bool skipping_blanks_ = false;
  OutputForm form_ = OutputForm::raw;
};
