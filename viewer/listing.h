// The listing that one hook call writes, gathered and then written to
// standard output in few pieces.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "byte_words.h"
#include "visible_form.h"

// The program's own bytes are gathered as they are; the texts from outside
// (the packet's fields and text, its name) in the run's output form: raw,
// at the cost of a copy, into a file or a pipe, unless the visible form is
// asked for.
class Listing {
 public:
  explicit Listing(OutputForm form = OutputForm::raw) noexcept : form_(form) {}
  ~Listing() { flush(); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  // Inlined into every caller, as the listing of every header line calls
  // it: copied there, a short text costs no call.
  [[gnu::always_inline]] void put(const char* bytes, std::size_t size) noexcept {
    if (size_ + size > sizeof bytes_) {
      flush();
      if (size > sizeof bytes_) {
        std::fwrite(bytes, 1, size, stdout);
        return;
      }
    }
    std::memcpy(bytes_ + size_, bytes, size);
    size_ += size;
  }
  [[gnu::always_inline]] void put(const char* text) noexcept { put(text, std::strlen(text)); }
  [[gnu::always_inline]] void put(char c) noexcept { put(&c, 1); }

  // A text from outside in a header line: a field of the packet, the
  // packet's name.
  [[gnu::always_inline]] void put_field(const char* bytes, std::size_t size) noexcept {
    // In a visible form, printable ASCII alone is written as it stands.
    if (form_ == OutputForm::raw || pkt_visible_stop(bytes, size) == size)
      put(bytes, size);
    else
      put_visible_field(bytes, size);
  }
  [[gnu::always_inline]] void put_field(std::string_view text) noexcept {
    put_field(text.data(), text.size());
  }

  // The form in which the texts from outside are written.
  OutputForm form() const noexcept { return form_; }

  // A display line of a text in the raw form, far shorter than the
  // gathering, and the newline behind it, in one piece.
  void put_line(const char* bytes, std::size_t size) noexcept {
    if (size_ + size + 1 > sizeof bytes_) flush();
    std::memcpy(bytes_ + size_, bytes, size);
    bytes_[size_ + size] = '\n';
    size_ += size + 1;
  }
  // The same for a line of at most `Reach` bytes where `Reach` bytes may be
  // read: a copy of a fixed size is quicker for such short lines than one
  // of a variable size. The bytes copied behind the line are overwritten by
  // its newline and what follows, or never written out.
  template <std::size_t Reach>
  void put_line_within(const char* bytes, std::size_t size) noexcept {
    static_assert(Reach < sizeof bytes_);
    if (size_ + Reach + 1 > sizeof bytes_) flush();
    std::memcpy(bytes_ + size_, bytes, Reach);
    bytes_[size_ + size] = '\n';
    size_ += size + 1;
  }
  // A display line of a text in the run's visible form, and its newline.
  void put_visible_line(const char* bytes, std::size_t size) noexcept {
    put_visible(bytes, size, form_, VisiblePlace::line);
    put('\n');
  }

  // Bytes shown in `form` at `place`, whatever the run's form: the texts
  // that a decoding made, in the form of its locale. They are gathered in
  // one piece where the room allows, as a display line always does.
  void put_visible(const char* bytes, std::size_t size, OutputForm form,
                   VisiblePlace place) noexcept {
    if (size > sizeof bytes_ / (2 * VISIBLE_GROWTH_MAX)) {
      pkt_write_visible(
          bytes, size, form, place,
          [this](const char* piece, std::size_t piece_size) { put(piece, piece_size); });
      return;
    }
    if (size_ + VISIBLE_GROWTH_MAX * size + VISIBLE_UNIT_ROOM > sizeof bytes_) flush();
    size_ = static_cast<std::size_t>(
        pkt_write_visible_into(bytes_ + size_, bytes, size, form, place) - bytes_);
  }

  // Gathers what `write` (char* → char*, the end of what it wrote) writes in
  // place, at most `most` bytes; false, with nothing gathered, where so many
  // would take more than half the room of the gathering.
  template <typename Write>
  bool put_written(std::size_t most, Write&& write) noexcept {
    if (most > sizeof bytes_ / 2) return false;
    if (size_ + most > sizeof bytes_) flush();
    size_ = static_cast<std::size_t>(write(bytes_ + size_) - bytes_);
    return true;
  }

  // Drops what is gathered and not yet written.
  void discard() noexcept { size_ = 0; }

  // Hands what is gathered to standard output.
  void flush() noexcept {
    if (size_ > 0) std::fwrite(bytes_, 1, size_, stdout);
    size_ = 0;
  }

 private:
  // Out of the way of the raw form's path, which every header line takes.
  [[gnu::cold, gnu::noinline]] void put_visible_field(const char* bytes,
                                                      std::size_t size) noexcept {
    put_visible(bytes, size, form_, VisiblePlace::field);
  }

  OutputForm form_;
  char bytes_[16 * 1024];
  std::size_t size_ = 0;
};
