// Test fixtures: type 2 packets written byte by byte, in the layouts of
// FTS-0001 (packet header and packed message), FSC-0045 (type 2.2 header)
// and FSC-0048 (type 2+ header). All words are little-endian.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace type2 {

inline std::string word(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string zeros(std::size_t count) { return std::string(count, '\0'); }

// A text in a field of `width` bytes, NUL-padded; a text of the full width
// has no NUL.
inline std::string field(const std::string& text, std::size_t width) {
  return text.substr(0, width) + zeros(width - std::min(text.size(), width));
}

// One end of a packet.
struct End {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;
  std::string domain;
};

// The type 2.2 header of FSC-0045: 58 bytes.
inline std::string fsc0045_header(const End& orig, const End& dest,
                                  const std::string& password = "", std::uint8_t product = 0) {
  return word(orig.node) + word(dest.node) + word(orig.point) + word(dest.point) + zeros(8) +
         word(2) /* sub-version */ + word(2) /* packet type */ + word(orig.net) + word(dest.net) +
         std::string(1, static_cast<char>(product)) + zeros(1) /* revision */ + field(password, 8) +
         word(orig.zone) + word(dest.zone) + field(orig.domain, 8) + field(dest.domain, 8) +
         zeros(4) /* product data */;
}

// The type 2+ header of FSC-0048, written 20 Dec 2026 10:15:30 at 9600 baud
// by product 0x1234, revision 1.2. A point's origin net is 0xFFFF with the
// net in the auxiliary net when `aux_net` is set.
inline std::string fsc0048_header(const End& orig, const End& dest, const std::string& password,
                                  std::uint16_t product = 0x1234, bool aux_net = false) {
  return word(orig.node) + word(dest.node) + word(2026) + word(11) + word(20) + word(10) +
         word(15) + word(30) + word(9600) + word(2) /* packet type */ +
         word(aux_net ? 0xFFFF : orig.net) + word(dest.net) +
         std::string(1, static_cast<char>(product & 0xFF)) + std::string(1, '\x01') +
         field(password, 8) + word(orig.zone) + word(dest.zone) /* as QMail has them */ +
         word(aux_net ? orig.net : 0) + std::string("\x00\x01", 2) /* capability copy */ +
         std::string(1, static_cast<char>(product >> 8)) + std::string(1, '\x02') +
         std::string("\x01\x00", 2) /* capability word */ + word(orig.zone) + word(dest.zone) +
         word(orig.point) + word(dest.point) + zeros(4) /* product data */;
}

// The plain header of FTS-0001: a date, the baud rate, zones at 34 and 36
// and 20 bytes of fill.
inline std::string fts0001_header(const End& orig, const End& dest, const std::string& password,
                                  std::uint8_t product = 0) {
  return word(orig.node) + word(dest.node) + word(1990) + word(0) + word(5) + word(8) + word(30) +
         word(0) + word(2400) + word(2) /* packet type */ + word(orig.net) + word(dest.net) +
         std::string(1, static_cast<char>(product)) + zeros(1) /* serial number */ +
         field(password, 8) + word(orig.zone) + word(dest.zone) + zeros(20);
}

// The fields of a packed message's record, in the order the record has them.
struct Record {
  std::uint16_t orig_node, dest_node, orig_net, dest_net, attribute;
  std::string date_time;  // 19 characters, written in a 20-byte field
  std::string to_user, from_user, subject;
};

// A packed message record: 34 fixed bytes (the type, addresses, attribute,
// no cost, the date) and three NUL-terminated texts.
inline std::string record(const Record& r) {
  return word(2) + word(r.orig_node) + word(r.dest_node) + word(r.orig_net) + word(r.dest_net) +
         word(r.attribute) + word(0) /* cost */ + field(r.date_time, 20) + r.to_user + zeros(1) +
         r.from_user + zeros(1) + r.subject + zeros(1);
}

// A whole packed message as the reader tests write them, nets before nodes:
// the record and the message text with its NUL.
struct Message {
  std::uint16_t orig_net;
  std::uint16_t orig_node;
  std::uint16_t dest_net;
  std::uint16_t dest_node;
  std::string date;
  std::string to;
  std::string from;
  std::string subject;
  std::string text;  // leading lines included, without the NUL
  std::uint16_t attribute = 0;
};

inline std::string packed(const Message& m) {
  return record({m.orig_node, m.dest_node, m.orig_net, m.dest_net, m.attribute, m.date, m.to,
                 m.from, m.subject}) +
         m.text + zeros(1);
}

inline const std::string END_MARKER = zeros(2);

// What ends a packet after the last message's text: its NUL and the two zero
// bytes of the end marker.
inline const std::string TEXT_END_AND_MARKER = zeros(3);

}  // namespace type2
