// The listing that one hook call writes, gathered and then written to
// standard output in few pieces.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

class Listing {
 public:
  Listing() noexcept = default;
  ~Listing() { flush(); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  void put(const char* bytes, std::size_t size) noexcept {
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
  void put(const char* text) noexcept { put(text, std::strlen(text)); }
  void put(const std::string& text) noexcept { put(text.data(), text.size()); }
  void put(char c) noexcept { put(&c, 1); }

  // Hands what is gathered to standard output.
  void flush() noexcept {
    if (size_ > 0) std::fwrite(bytes_, 1, size_, stdout);
    size_ = 0;
  }

 private:
  char bytes_[16 * 1024];
  std::size_t size_ = 0;
};
