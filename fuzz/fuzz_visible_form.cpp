// Fuzz target: the input's bytes in the visible form, in both visible
// forms and every place, and as the inside of a JSON string in both
// escapes, checked against what a terminal and a JSON parser may get:
// read here byte by byte, by rules written out on their own.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "json_text.h"
#include "visible_form.h"

namespace {

// A strict reading of UTF-8 (RFC 3629): the code points, or false at the
// first byte of no valid sequence.
bool read_utf8(const std::string& bytes, std::vector<char32_t>& code_points) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 1;
    char32_t code = lead;
    char32_t least = 0;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0x80) {
      return false;
    }
    if (at + length > bytes.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    code_points.push_back(code);
    at += length;
  }
  return true;
}

// Characters that hide or reorder text, as the issue of terminals names
// them: the bidirectional controls, the zero-width ones, the separators.
bool hides_or_reorders(char32_t code) {
  return code == 0x061C || code == 0x180E || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF;
}

// The control characters that `place` lets through as they are.
bool kept_control(unsigned char byte, VisiblePlace place) {
  switch (place) {
    case VisiblePlace::column:
      return false;
    case VisiblePlace::field:
      return byte == '\t';
    case VisiblePlace::line:
      return byte == '\t' || byte == '\n';
    case VisiblePlace::text:
      return byte == '\t' || byte == '\n' || byte == '\r';
  }
  return false;
}

void check_visible(const std::string& bytes, OutputForm form, VisiblePlace place) {
  std::string shown;
  pkt_append_visible(shown, bytes, form, place);
  // Written in place, the same bytes as in pieces, within the room it asks.
  std::string in_place(VISIBLE_GROWTH_MAX * bytes.size() + VISIBLE_UNIT_ROOM, '\0');
  in_place.resize(static_cast<std::size_t>(
      pkt_write_visible_into(in_place.data(), bytes.data(), bytes.size(), form, place) -
      in_place.data()));
  FUZZ_CHECK_EQUAL(in_place, shown);
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte >= 0x20 || kept_control(byte, place));
    FUZZ_CHECK(byte != 0x7F);
    if (form == OutputForm::visible_bytes) FUZZ_CHECK(byte < 0x80 || byte > 0x9F);
  }
  if (form == OutputForm::visible_utf8) {
    std::vector<char32_t> code_points;
    FUZZ_CHECK(read_utf8(shown, code_points));
    for (const char32_t code : code_points) {
      FUZZ_CHECK(code < 0x80 || code > 0x9F);
      FUZZ_CHECK(!hides_or_reorders(code));
    }
  }
  // Nothing is lost: every byte is kept or shown, so the form of a text
  // is never shorter than the text; and what is shown stays as it is.
  FUZZ_CHECK(shown.size() >= bytes.size());
  std::string again;
  pkt_append_visible(again, shown, form, place);
  FUZZ_CHECK_EQUAL(again, shown);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the inside of a JSON string (RFC 8259) back into UTF-8; false where
// it is no valid one.
bool read_json_string(const std::string& inside, std::string& text) {
  std::vector<char32_t> code_points;
  if (!read_utf8(inside, code_points)) return false;
  std::u32string read;
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const char32_t code = code_points[i];
    if (code < 0x20 || code == '"') return false;
    if (code != '\\') {
      read += code;
      continue;
    }
    if (++i == code_points.size()) return false;
    const char32_t escape = code_points[i];
    const std::string simple = "\"\\/bfnrt";
    const std::u32string meant = U"\"\\/\b\f\n\r\t";
    if (const std::size_t found = simple.find(static_cast<char>(escape));
        escape < 0x80 && found != std::string::npos) {
      read += meant[found];
      continue;
    }
    if (escape != 'u' || i + 4 >= code_points.size()) return false;
    char32_t unit = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
      const char32_t digit_code = code_points[i + k];
      const int digit = digit_code < 0x80 ? hex_value(static_cast<char>(digit_code)) : -1;
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<char32_t>(digit);
    }
    i += 4;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (read.empty() || read.back() < 0xD800 || read.back() > 0xDBFF) return false;
      read.back() = 0x10000 + ((read.back() - 0xD800) << 10) + (unit - 0xDC00);
    } else {
      read += unit;
    }
  }
  for (const char32_t code : read) {
    if (code >= 0xD800 && code <= 0xDFFF) return false;  // a surrogate without its pair
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return true;
}

void check_json(const std::string& bytes, JsonEscapes escapes) {
  std::string inside;
  const std::size_t undecodable = append_json_text(inside, bytes.data(), bytes.size(), escapes);
  // As it stands, the line holds no control character, DEL, C1 control or
  // character that hides or reorders text; with the ASCII escapes, ASCII.
  std::vector<char32_t> code_points;
  FUZZ_CHECK(read_utf8(inside, code_points));
  for (const char32_t code : code_points) {
    FUZZ_CHECK(code >= 0x20 && (code < 0x7F || code > 0x9F));
    FUZZ_CHECK(!hides_or_reorders(code));
    if (escapes == JsonEscapes::ascii) FUZZ_CHECK(code < 0x80);
  }
  std::string text;
  FUZZ_CHECK(read_json_string(inside, text));
  // Valid UTF-8 reads back as it was; else every byte of no sequence is
  // counted.
  std::vector<char32_t> input_points;
  if (read_utf8(bytes, input_points)) {
    FUZZ_CHECK_EQUAL(undecodable, std::size_t{0});
    FUZZ_CHECK_EQUAL(text, bytes);
  } else {
    FUZZ_CHECK(undecodable > 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const OutputForm form : {OutputForm::visible_utf8, OutputForm::visible_bytes}) {
    for (const VisiblePlace place :
         {VisiblePlace::column, VisiblePlace::field, VisiblePlace::line, VisiblePlace::text})
      check_visible(bytes, form, place);
  }
  std::string raw;
  pkt_append_visible(raw, bytes, OutputForm::raw, VisiblePlace::column);
  FUZZ_CHECK_EQUAL(raw, bytes);
  check_json(bytes, JsonEscapes::utf8);
  check_json(bytes, JsonEscapes::ascii);
  return 0;
}
