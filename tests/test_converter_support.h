// Test support for the converter: type 2 bytes built by hand from the
// record layouts.
#pragma once

#include "run_program.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What tarvik prints around a conversion.
std::string tarvik_banner(const std::string& input, const std::string& output);
std::string tarvik_count_line(int count);

// An error report; "N" stands for an error number that the system chooses.
std::string error_report(const std::string& text, const std::string& error_number = "N");

// Replaces the number behind each "errno = " with "N": which error number the
// system leaves behind a call that did not fail is its own affair.
std::string without_errno(const std::string& text);

// --- type 2 bytes, laid out by hand -----------------------------------

// Two bytes, least significant first.
std::string le16(std::uint16_t value);

// `text` cut to `width` characters and padded with NUL bytes to it.
std::string field(const std::string& text, std::size_t width);

struct Type2Address {
  std::uint16_t zone, net, node, point;
  std::string domain;
};

// The 58-byte packet header of type 2.2.
std::string packet_header(const Type2Address& origin, const Type2Address& destination,
                          const std::string& password = "");

struct PackedFields {
  std::uint16_t orig_node, dest_node, orig_net, dest_net, attribute;
  std::string date_time;  // 19 characters
  std::string to_user, from_user, subject;
};

// A packed message record: 34 fixed bytes and three NUL-terminated texts.
std::string packed_message(const PackedFields& fields);

// What ends a packet after the last message's text: its NUL and the two zero
// bytes of the end marker.
inline const std::string TEXT_END_AND_MARKER(3, '\0');
