// Room that a message header's texts and additional lines no longer need,
// kept by the processing loop for the next header it reads. Messages come
// with and without a To or a Ref line, and with more or fewer additional
// lines than the one before: a text that becomes absent, or a list element
// left over, hands its room here instead of back to the allocator, and the
// next header that needs such room takes it from here.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "packet_records.h"

struct HeaderRoom {
  std::unique_ptr<ExtensionLine> elements;  // a chain of unused elements
  std::array<std::string, 4> texts;         // the room of absent texts
  std::size_t text_count = 0;
};
