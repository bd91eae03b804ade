// The bytes of a JSON line gathered before they are written: each piece is
// appended in place, the short ones without a library call, since a
// message's object is made of some hundred small pieces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "byte_words.h"

class JsonLine {
 public:
  // Appends the `size` bytes at `bytes`. Throws std::bad_alloc when memory
  // is exhausted; so do the others that append.
  [[gnu::always_inline]] void append(const char* bytes, std::size_t size) {
    if (size > capacity_ - size_) grow(size);
    pkt_copy_bytes(data_.get() + size_, bytes, size);
    size_ += size;
  }
  // A text of the program's own, of known length.
  template <std::size_t N>
  [[gnu::always_inline]] void append(const char (&text)[N]) {
    append(text, N - 1);
  }
  [[gnu::always_inline]] JsonLine& operator+=(char c) {
    if (size_ == capacity_) grow(1);
    data_[size_++] = c;
    return *this;
  }

  // Room for `size` bytes, written in place and taken in by commit.
  char* room(std::size_t size) {
    if (size > capacity_ - size_) grow(size);
    return data_.get() + size_;
  }
  // Takes in what was written into room() up to `end`.
  void commit(const char* end) noexcept { size_ = static_cast<std::size_t>(end - data_.get()); }

  const char* data() const noexcept { return data_.get(); }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  char back() const noexcept { return data_[size_ - 1]; }
  void clear() noexcept { size_ = 0; }
  // Keeps the first `size` bytes alone.
  void truncate(std::size_t size) noexcept { size_ = std::min(size, size_); }
  // Drops the first `count` bytes.
  void drop_front(std::size_t count) noexcept {
    std::memmove(data_.get(), data_.get() + count, size_ - count);
    size_ -= count;
  }

 private:
  // Makes room for `more` bytes, the room of the line at least doubled.
  [[gnu::noinline]] void grow(std::size_t more) {
    const std::size_t capacity = std::max(2 * capacity_, std::max(size_ + more, MINIMUM_ROOM));
    std::unique_ptr<char[]> larger(new char[capacity]);
    pkt_copy_bytes(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = capacity;
  }

  static constexpr std::size_t MINIMUM_ROOM = 4096;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
