// Writing and repositioning the output packet, recording the first failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "conversion_context.h"

// True once a write or repositioning of the output has failed.
bool out_failed(const ConversionContext* context) noexcept;

// Writes `count` bytes at the current position. False when it failed, now or
// before: after the first failure nothing more is written.
bool out_write(ConversionContext* context, const void* bytes, std::size_t count) noexcept;

// Moves the position back by `count` bytes; false as out_write.
bool out_step_back(ConversionContext* context, std::int64_t count) noexcept;

// Gathers the small pieces that one hook writes (a message's record, its
// leading lines, a short text and the end marker), so that they reach the
// output in one write. A piece of DIRECT_SIZE bytes or more goes out on its
// own: copying it once more would cost more than the write. Pieces are
// written in order; a failure is recorded as for out_write.
class OutputGather {
 public:
  explicit OutputGather(ConversionContext* context) noexcept : context_(context) {}
  OutputGather(const OutputGather&) = delete;
  OutputGather& operator=(const OutputGather&) = delete;

  bool bytes(const void* bytes, std::size_t count) noexcept {
    if (count >= DIRECT_SIZE || count > sizeof gathered_ - size_) return spill(bytes, count);
    if (count > 0) std::memcpy(gathered_ + size_, bytes, count);
    size_ += count;
    return true;
  }
  bool text(std::string_view text) noexcept { return bytes(text.data(), text.size()); }
  // Writes what is gathered; false as out_write.
  bool finish() noexcept;
  // Writes what is gathered and ends the packet behind it, as
  // out_end_packet does.
  bool end_packet(std::int64_t step_back) noexcept;

 private:
  static constexpr std::size_t DIRECT_SIZE = 1024;
  static constexpr std::size_t GATHER_SIZE = 2 * DIRECT_SIZE;

  bool spill(const void* bytes, std::size_t count) noexcept;

  ConversionContext* context_;
  unsigned char gathered_[GATHER_SIZE];
  std::size_t size_ = 0;
};

// Closes the open end of the packet: three zero bytes, then the position
// moved back by `step_back` bytes; the packet being complete, the file on
// disk may then be brought up to date. Every hook that writes ends with it
// or with OutputGather::end_packet.
// False as out_write.
bool out_end_packet(ConversionContext* context, std::int64_t step_back) noexcept;

// Closes the output if it is open; a failed close counts as a failed write.
void out_close(ConversionContext* context) noexcept;
