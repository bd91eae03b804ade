// What the fuzz targets share: checks, texts, the scratch directory.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

void fail(const std::string& what, const char* file, int line) noexcept {
  std::fprintf(stderr, "\n%s:%d: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string text_of(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::string();  // data may then be null
  const auto* bytes = reinterpret_cast<const char*>(data);
  return std::string(bytes, strnlen(bytes, size));
}

std::vector<std::uint8_t> expanded(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < size) {
    const bool mark = i + 3 < size && data[i] == 0xFF && data[i + 1] == 0xFE;
    const std::size_t length = mark ? data[i + 3] : 0;
    if (!mark || length == 0 || i + 4 + length > size) {
      if (out.size() < MAX_EXPANDED_SIZE) out.push_back(data[i]);
      ++i;
      continue;
    }
    const std::size_t repeats = 256 * (std::size_t{data[i + 2]} + 1);
    const std::size_t times = std::min(repeats, (MAX_EXPANDED_SIZE - out.size()) / length);
    const std::size_t start = out.size();
    out.resize(start + times * length);
    for (std::size_t r = 0; r < times; ++r)
      std::memcpy(out.data() + start + r * length, data + i + 4, length);
    i += 4 + length;
  }
  return out;
}

const TempDir& scratch_directory() {
  static const TempDir directory(TempPlace::memory);
  return directory;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string shown(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string shown(const char* text) {
  return text == nullptr ? "(none)" : shown(std::string(text));
}

std::string shown(long long value) { return std::to_string(value); }

}  // namespace fuzz

namespace fuzz {

void expect_same_bytes(const char* what, const std::string& got, const std::string& wanted,
                       const char* file, int line) {
  if (got == wanted) return;
  std::size_t first = 0;
  while (first < got.size() && first < wanted.size() && got[first] == wanted[first]) ++first;
  fail(std::string(what) + " differs from offset " + std::to_string(first) + " (" +
           std::to_string(got.size()) + " bytes, expected " + std::to_string(wanted.size()) +
           ")\n  got:      " + shown(got.substr(first, 80)) +
           "\n  expected: " + shown(wanted.substr(first, 80)),
       file, line);
}

}  // namespace fuzz
