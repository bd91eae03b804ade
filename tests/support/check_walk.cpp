// Test support: a whole type 2 packet walked through the packet checks.
#include "check_walk.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "message_text_checks.h"
#include "packet_checks.h"
#include "type2_header.h"

namespace {

unsigned word_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

CheckFindings check_whole_packet(std::string_view bytes, std::size_t piece) {
  CheckFindings out;
  if (bytes.size() < TYPE2_HEADER_SIZE) return out;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  check_type2_header(std::span<const unsigned char, TYPE2_HEADER_SIZE>(data, TYPE2_HEADER_SIZE),
                     out);
  const Type2Header header = pkt_decode_type2_header(data);
  std::size_t at = TYPE2_HEADER_SIZE;
  for (std::uint32_t number = 1;; ++number) {
    if (bytes.size() - at < 2 || word_at(bytes, at) == 0) {
      BytesBehind behind;
      if (bytes.size() - at > 2) {
        behind.count = bytes.size() - at - 2;
        const std::size_t stray = bytes.find_first_not_of('\0', at + 2);
        if (stray != std::string_view::npos) behind.first_not_zero = stray;
      }
      check_packet_end(at, bytes.substr(at, 2), behind, out);
      return out;
    }
    const std::optional<std::uint64_t> text =
        check_packed_message(at, number, bytes.substr(at, PACKED_RECORD_MAX), out);
    if (!text) return out;
    MessageTextChecks lines(
        message_facts(
            number, std::span<const unsigned char, PACKED_FIXED_SIZE>(data + at, PACKED_FIXED_SIZE),
            header),
        *text);
    const std::size_t nul = bytes.find('\0', *text);
    const std::string_view body = bytes.substr(*text, nul - *text);
    for (std::size_t from = 0; from < body.size(); from += piece)
      lines.take(body.substr(from, std::min(piece, body.size() - from)), out);
    lines.finish(out);
    if (nul == std::string_view::npos) {
      check_text_without_nul(*text, number, bytes.size(), out);
      return out;
    }
    at = nul + 1;
  }
}
