// The listing that one hook call writes, gathered and then written to
// standard output in few pieces.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "visible_bytes.h"

// The bytes are written in the run's output form: through the visible form
// only where it is asked for, so that a listing into a file or a pipe costs
// what it always did.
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
        write_out(bytes, size);
        return;
      }
    }
    std::memcpy(bytes_ + size_, bytes, size);
    size_ += size;
  }
  [[gnu::always_inline]] void put(const char* text) noexcept { put(text, std::strlen(text)); }
  [[gnu::always_inline]] void put(const std::string& text) noexcept {
    put(text.data(), text.size());
  }
  [[gnu::always_inline]] void put(char c) noexcept { put(&c, 1); }

  // A display line, far shorter than the gathering, and the newline behind
  // it, in one piece.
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

  // Bytes already in the form in which they are shown (decoded texts),
  // written as they are whatever the run's form.
  void put_shown(const char* bytes, std::size_t size) noexcept {
    if (form_ == OutputForm::raw) {
      put(bytes, size);
      return;
    }
    flush();
    std::fwrite(bytes, 1, size, stdout);
  }

  // Drops what is gathered and not yet written.
  void discard() noexcept { size_ = 0; }

  // Hands what is gathered to standard output.
  void flush() noexcept {
    if (size_ > 0) write_out(bytes_, size_);
    size_ = 0;
  }

 private:
  void write_out(const char* bytes, std::size_t size) noexcept {
    if (form_ == OutputForm::raw)
      std::fwrite(bytes, 1, size, stdout);
    else
      write_in_form(bytes, size, form_, stdout);
  }

  OutputForm form_;
  char bytes_[16 * 1024];
  std::size_t size_ = 0;
};
