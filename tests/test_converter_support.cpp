// Test support for the converter: type 2 bytes built by hand from the
// record layouts.
#include "test_converter_support.h"

#include <cstring>
#include <stdexcept>

// Builds console texts and type 2 packet bytes as plain strings. The byte builders share le16 and
// field and append each part in file order, so the order of the appends is the layout. Both check
// a length and throw std::logic_error when it is wrong.
std::string tarvik_banner(const std::string& input, const std::string& output) {
  return "\ntarvik packet converter\n" + input + " -=> " + output + "\n";
}

std::string tarvik_count_line(int count) {
  return "\n\n ** Converted " + std::to_string(count) + " msgs\n";
}

std::string error_report(const std::string& text, const std::string& error_number) {
  return "\nERROR: " + text + " (errno = " + error_number + ")\n";
}

std::string without_errno(const std::string& text) {
  static const std::string MARK = "errno = ";
  std::string result;
  std::size_t from = 0;
  // `from` marks the first byte not yet copied and moves past the mark and its number each round.
  // "errno = -12)" becomes "errno = N)", and a mark without digits still gets its N.
  for (std::size_t at; (at = text.find(MARK, from)) != std::string::npos;) {
    result.append(text, from, at + MARK.size() - from);
    result += 'N';
    from = at + MARK.size();
    if (from < text.size() && text[from] == '-') ++from;
    while (from < text.size() && text[from] >= '0' && text[from] <= '9') ++from;
  }
  result.append(text, from, std::string::npos);
  return result;
}

std::string le16(std::uint16_t value) {
  // 0x1234 gives the bytes 0x34, 0x12; a zero byte stays in the string as a character.
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string field(const std::string& text, std::size_t width) {
  // A text that fills the width gets no NUL: at width 8, "testnet" gets one and a nine-letter name
  // loses its last letter.
  std::string bytes = text.substr(0, width);
  bytes.resize(width, '\0');
  return bytes;
}

std::string packet_header(const Type2Address& origin, const Type2Address& destination,
                          const std::string& password) {
  std::string bytes;
  bytes += le16(origin.node);             // 0
  bytes += le16(destination.node);        // 2
  bytes += le16(origin.point);            // 4
  bytes += le16(destination.point);       // 6
  bytes += std::string(8, '\0');          // 8: reserved
  bytes += le16(2) + le16(2);             // 16: sub_version, version
  bytes += le16(origin.net);              // 20
  bytes += le16(destination.net);         // 22
  bytes += std::string(2, '\0');          // 24: product_code, revision
  bytes += field(password, 8);            // 26
  bytes += le16(origin.zone);             // 34
  bytes += le16(destination.zone);        // 36
  bytes += field(origin.domain, 8);       // 38
  bytes += field(destination.domain, 8);  // 46
  bytes += std::string(4, '\0');          // 54: product_data
  // Every part has a fixed width, so the arguments cannot change the sum; only an edit to the
  // lines above can.
  if (bytes.size() != 58) throw std::logic_error("packet header is not 58 bytes");
  return bytes;
}

std::string packed_message(const PackedFields& fields) {
  // 19 characters and their NUL make 20 bytes, which with seven two-byte words give the 34 fixed
  // ones.
  if (fields.date_time.size() != 19) throw std::logic_error("date text is not 19 characters");
  std::string bytes = le16(2);
  bytes += le16(fields.orig_node) + le16(fields.dest_node);
  bytes += le16(fields.orig_net) + le16(fields.dest_net);
  bytes += le16(fields.attribute) + le16(0);
  bytes += fields.date_time + '\0';
  // The names and subject are neither cut nor checked, so a NUL inside one would end it early.
  bytes += fields.to_user + '\0';
  bytes += fields.from_user + '\0';
  bytes += fields.subject + '\0';
  return bytes;
}
