// The checks of a type 2 packet's bytes outside the message texts: the
// 58-byte packet header, each packed message's record and its three texts,
// and the packet's end. Each takes the bytes as they lie in the file, with
// their offset, and adds what departs from the standards to a list of
// findings; bytes that depart from nothing add nothing. They throw
// std::bad_alloc when memory is exhausted, and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "check_findings.h"
#include "type2_header.h"
#include "type2_layout.h"

// The layout in which a header is read (pkt_type2_layout) and why.
Type2HeaderForm type2_header_form(
    std::span<const unsigned char, TYPE2_HEADER_SIZE> header) noexcept;

// The packet header, the file's first TYPE2_HEADER_SIZE bytes (message 0):
// its packet type, the capability word's copy, the zones that a type 2+
// header gives twice, its auxiliary net, the date of the layouts that have
// one, the password's padding and the reserved bytes of a type 2.2 header.
void check_type2_header(std::span<const unsigned char, TYPE2_HEADER_SIZE> header,
                        CheckFindings& out);

// The size of a packed message record before its texts.
inline constexpr std::size_t PACKED_FIXED_SIZE = type2_layout::PackedMessage::FIXED_SIZE;

// The most bytes of a record, its fixed bytes and its three texts each
// within its field: what a reader shows check_packed_message, where the
// file has them.
inline constexpr std::size_t PACKED_RECORD_MAX = type2_layout::PackedMessage::RECORD_MAX;

// A packed message numbered `message` whose record begins at `offset`:
// `record`, the bytes from there as far as the file has them (at least
// PACKED_RECORD_MAX where it does, and at least the type word, which is not
// 0: that is the end marker). Checks the type word, that the fixed bytes
// are there, the DateTime and the lengths of toUserName, fromUserName and
// the subject, each up to its NUL. Yields the offset of the message text,
// behind the subject's NUL; none where the type word is not 2 or the file
// ends before the text, so that the text cannot be found.
std::optional<std::uint64_t> check_packed_message(std::uint64_t offset, std::uint32_t message,
                                                  std::string_view record, CheckFindings& out);

// The text of message `message`, which begins at `text_offset`, where the
// file ends at `file_size` before a NUL ends it.
void check_text_without_nul(std::uint64_t text_offset, std::uint32_t message,
                            std::uint64_t file_size, CheckFindings& out);

// What lies behind the end marker, as the reader counts it.
struct BytesBehind {
  std::uint64_t count = 0;
  std::optional<std::uint64_t> first_not_zero;  // its offset in the file
};

// The end of the packet at `offset`, behind the last message's NUL (or the
// header): `marker`, the bytes there up to two (fewer where the file ends),
// which are zero where the type word of a record would stand; and what lies
// behind them.
void check_packet_end(std::uint64_t offset, std::string_view marker, const BytesBehind& behind,
                      CheckFindings& out);
