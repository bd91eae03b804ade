// Room that a message header's texts and additional lines no longer need,
// kept by the processing loop for the next header it reads. Messages come
// with and without a To or a Ref line, and with more or fewer additional
// lines than the one before: a text that becomes absent, or a list element
// left over, hands its room here instead of back to the allocator, and the
// next header that needs such room takes it from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "packet_records.h"

// The bytes of the input's window behind a message that the window held
// whole, header and text up to its NUL: mostly they hold the next header
// and its first chunk too, which are then cut from them without another
// look at the input, where the input still holds them at its position
// (host_window_holds tells).
struct HeaderWindow {
  const char* bytes = nullptr;
  std::size_t count = 0;
  std::int64_t position = -1;  // the offset of bytes[0] in the file
};

struct HeaderRoom {
  std::unique_ptr<ExtensionLine> elements;  // a chain of unused elements
  std::array<std::string, 4> texts;         // the room of absent texts
  std::size_t text_count = 0;
  HeaderWindow window;
};
