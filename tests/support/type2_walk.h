// Test support: walking type 2 packets as a reader walks them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Type2Message {
  std::size_t record;    // offset of the packed message record
  std::size_t text;      // offset of its text
  std::size_t text_end;  // offset of the NUL that ends the text
};

struct Type2Walk {
  std::string error;  // empty for a valid packet
  std::vector<Type2Message> messages;
};

// The little-endian word at `at`.
unsigned u16_at(std::string_view bytes, std::size_t at);

// Walks a complete type 2.2 packet as tarvik writes it, and knows the format
// only, not how it was made: the 58-byte header (its reserved bytes, product
// code, revision and product data zero), packed messages of type 2 (14 fixed
// bytes with no attribute but private and no cost, a date of 19 characters
// and its NUL, three NUL-terminated texts within their widths, the
// NUL-terminated text), and the end marker of two zero bytes at the very end
// of the file. A packet without messages keeps the header writer's third
// zero byte: 61 bytes in all. Used by the tests and the fuzz targets alike.
Type2Walk walk_type2(std::string_view bytes);

// The packet as a reader finds it: up to its end marker, or the header and
// its three zero bytes while it has no message; whatever follows is cut.
// A packet cut short inside a message is given back whole.
std::string as_a_reader_finds_it(const std::string& bytes);

// Whether `file`, as a reader finds it, holds the first messages of the
// packet `complete`, each exactly as there, or none of them: what a
// conversion to `complete` leaves after some message. Bytes behind the end
// marker are no reader's concern.
bool holds_first_messages_of(const std::string& file, const std::string& complete);
