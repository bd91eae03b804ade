// Test fixtures: type 3 packets written line by line, every line ended by a
// CR: the packet header lines, then for each message its header lines, its
// additional lines, an empty line, its text and the NUL that ends it.
#pragma once

#include <string>
#include <vector>

// Packet text of lines: lines("a", "b") is "a\rb\r".
template <typename... Lines>
std::string lines(const Lines&... line) {
  std::string text;
  ((text += line, text += '\r'), ...);
  return text;
}

namespace type3 {

struct Header {
  std::string from = "Sysop@testnet#2:250/1";
  std::string to = "testnet#2:250/20";
  std::string creator = "Test 1.0";
  std::string password = {};
  std::string area = {};
  std::vector<std::string> extensions = {};  // additional lines, each "NAME value"
};

// The signature, the five header lines, the additional lines, the empty line.
inline std::string header(const Header& h) {
  std::string bytes = lines("3ASCII", h.from, h.to, h.creator, h.password, h.area);
  for (const std::string& line : h.extensions) bytes += line + '\r';
  return bytes + '\r';
}

struct Message {
  std::string from = "Alice@testnet#2:250/10";
  std::string to = "Bob@testnet#2:250/20";
  std::string subject = "Hello";
  std::string date = "19900105083000";
  std::string area = {};
  std::string id = "1";
  std::string ref = {};
  std::vector<std::string> extensions = {};  // additional lines, each "NAME value"
  std::string text = "Hi\r";
  bool nul = true;  // false: the text runs to the end of the file
};

// The seven header lines, the additional lines, the empty line, the text and
// its NUL.
inline std::string message(const Message& m) {
  std::string bytes = lines(m.from, m.to, m.subject, m.date, m.area, m.id, m.ref);
  for (const std::string& line : m.extensions) bytes += line + '\r';
  bytes += '\r';
  bytes += m.text;
  if (m.nul) bytes += '\0';
  return bytes;
}

}  // namespace type3
