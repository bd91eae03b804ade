// Bytes that a stranger puts into a packet, in every field of a type 3 and
// of a type 2 message (From, To, Subject, an additional line, the text) and
// in the packet's file name, through every form of lumeno (the listing,
// -s, --json, --check) on a pseudo-terminal in a UTF-8 locale and in the C locale,
// each message undecoded and decoded (CHRS UTF-8): nothing reaches the
// terminal that it takes as a command or that hides or reorders what it
// shows, every form shows them alike, and every JSON line is valid JSON and
// valid UTF-8 that gives the texts back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "packet_files.h"
#include "run_on_terminal.h"
#include "run_program.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using Json = nlohmann::json;
using table::PrintTo;

const std::string LUMENO = LUMENO_PATH;

struct Hostile {
  const char* name;
  std::string bytes;
  // How a header field shows them: in a UTF-8 locale (undecoded, or
  // decoded from UTF-8, alike); in the C locale undecoded; in the C locale
  // decoded from UTF-8, where everything outside ASCII is the \xNN of its
  // UTF-8 bytes.
  std::string utf8;
  std::string single_bytes;
  std::string ascii;
  // The texts that --json gives, read back: under CHRS UTF-8, and without a
  // CHRS line (valid UTF-8 kept, other bytes read as CP437).
  std::string json;
  std::string json_cp437;
  // The bytes that do not decode from UTF-8.
  int undecodable = 0;
  // False for CR, which ends the lines that a type 3 header and a type 2
  // control line are made of: there it is tested in the text and in the
  // type 2 record's fields.
  bool in_a_line = true;
};

const Hostile HOSTILE[] = {
    {"CarriageReturn", "\r", "^M", "^M", "^M", "\r", "\r", 0, false},
    {"LineFeed", "\n", "^J", "^J", "^J", "\n", "\n"},
    {"EraseScreen", "\x1b[2J", "^[[2J", "^[[2J", "^[[2J", "\x1b[2J", "\x1b[2J"},
    {"TitleByOscAndBel", "\x1b]0;pwned\x07", "^[]0;pwned^G", "^[]0;pwned^G", "^[]0;pwned^G",
     "\x1b]0;pwned\x07", "\x1b]0;pwned\x07"},
    {"Delete", "\x7f", "^?", "^?", "^?", "\x7f", "\x7f"},
    // CSI as a byte of its own, and as U+009B in UTF-8.
    {"C1Byte", "\x9b", "\\x9B", "\\x9B", "\\x9B", "\\x9B", "\xc2\xa2", 1},
    {"C1InUtf8", "\xc2\x9b", "\\xC2\\x9B", "\xc2\\x9B", "\\xC2\\x9B", "\xc2\x9b", "\xc2\x9b"},
    {"RightToLeftOverride", "\xe2\x80\xae", "<U+202E>", "\xe2\\x80\xae", "\\xE2\\x80\\xAE",
     "\xe2\x80\xae", "\xe2\x80\xae"},
    {"LeftToRightIsolate", "\xe2\x81\xa6", "<U+2066>", "\xe2\\x81\xa6", "\\xE2\\x81\\xA6",
     "\xe2\x81\xa6", "\xe2\x81\xa6"},
    {"ZeroWidthSpace", "\xe2\x80\x8b", "<U+200B>", "\xe2\\x80\\x8B", "\\xE2\\x80\\x8B",
     "\xe2\x80\x8b", "\xe2\x80\x8b"},
    {"ByteOrderMark", "\xef\xbb\xbf", "<U+FEFF>", "\xef\xbb\xbf", "\\xEF\\xBB\\xBF", "\xef\xbb\xbf",
     "\xef\xbb\xbf"},
    {"LineSeparator", "\xe2\x80\xa8", "<U+2028>", "\xe2\\x80\xa8", "\\xE2\\x80\\xA8",
     "\xe2\x80\xa8", "\xe2\x80\xa8"},
    // 0xFF is CP437's no-break space.
    {"InvalidUtf8", "\xff", "\\xFF", "\xff", "\\xFF", "\\xFF", "\xc2\xa0", 1},
    // U+110000, which iconv passes from UTF-8; CP437 reads it as "⌠ÉÇÇ".
    {"AboveU10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\xf4\\x90\\x80\\x80",
     "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87", 4},
    // A five-byte form, which iconv passes too: "°êÇÇÇ".
    {"FiveByteForm", "\xf8\x88\x80\x80\x80", "\\xF8\\x88\\x80\\x80\\x80",
     "\xf8\\x88\\x80\\x80\\x80", "\\xF8\\x88\\x80\\x80\\x80", "\\xF8\\x88\\x80\\x80\\x80",
     "\xc2\xb0\xc3\xaa\xc3\x87\xc3\x87\xc3\x87", 5},
    // U+D800, a surrogate: "φáÇ".
    {"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80", "\xed\xa0\\x80", "\\xED\\xA0\\x80",
     "\\xED\\xA0\\x80", "\xcf\x86\xc3\xa1\xc3\x87", 3},
    // "/" in two bytes: "└»".
    {"Overlong", "\xc0\xaf", "\\xC0\\xAF", "\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF",
     "\xe2\x94\x94\xc2\xbb", 2},
};

enum class Format { type3, type2 };
enum class Locale { utf8, c };

struct Reading {
  Format format;
  bool decoded;  // the message names CHRS UTF-8
  Locale locale;
};

std::string format_name(const Reading& run) {
  return std::string(run.format == Format::type3 ? "type 3" : "type 2") +
         (run.decoded ? ", CHRS UTF-8" : ", no CHRS") +
         (run.locale == Locale::utf8 ? ", C.UTF-8" : ", C");
}

// The text of every message, the hostile bytes in its only line.
std::string text_of(const std::string& bytes) { return "x a" + bytes + "b y\r"; }

// The packet with the hostile bytes in every field: a + bytes + b.
std::string packet(const Hostile& h, const Reading& run) {
  const std::string in_text = "a" + h.bytes + "b";
  const std::string in_line = h.in_a_line ? in_text : "ab";
  if (run.format == Format::type3) {
    std::vector<std::string> extensions;
    if (run.decoded) extensions.push_back("CHRS UTF-8 4");
    extensions.push_back("X" + in_line + " " + in_line);
    return type3::header({}) + type3::message({.from = in_line + "@testnet#2:250/10",
                                               .to = in_line + "@testnet#2:250/20",
                                               .subject = in_line,
                                               .extensions = extensions,
                                               .text = text_of(h.bytes)});
  }
  const std::string chrs = run.decoded ? "\x01"
                                         "CHRS: UTF-8 4\r"
                                       : "";
  return type2::fsc0045_header({2, 250, 10, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) +
         type2::packed({250, 10, 250, 20, "05 Jan 90  08:30:00", in_text, in_text, in_text,
                        chrs + "\x01X" + in_line + ": " + in_line + "\r" + text_of(h.bytes), 0}) +
         type2::END_MARKER;
}

// How a header field of the message shows the hostile bytes in `run`.
std::string field_shown(const Hostile& h, const Reading& run) {
  if (run.locale == Locale::utf8) return h.utf8;
  return run.decoded ? h.ascii : h.single_bytes;
}
// How the file name shows them: the packet header is never decoded.
std::string name_shown(const Hostile& h, const Reading& run) {
  return run.locale == Locale::utf8 ? h.utf8 : h.single_bytes;
}
// How the text shows them: its CR ends a line, and an LF stays.
std::string text_shown(const Hostile& h, const Reading& run) {
  if (h.bytes == "\r" || h.bytes == "\n") return "\n";
  return field_shown(h, run);
}

const std::string FILE_NAME_START = "p";
const std::string FILE_NAME_END = "q";
std::string file_name(const Hostile& h) { return FILE_NAME_START + h.bytes + FILE_NAME_END; }

std::string count_line() { return "\n\n\n ** \"Processed\" 1 msgs\n"; }

// The whole listing, from the formats of the packet header and the message
// listing.
std::string expected_listing(const Hostile& h, const Reading& run) {
  const std::string field = "a" + field_shown(h, run) + "b";
  const std::string line = h.in_a_line ? field : "ab";
  const std::string name = FILE_NAME_START + name_shown(h, run) + FILE_NAME_END;
  const std::string chrs = run.decoded ? "\nCHRS UTF-8 4" : "";
  const std::string text = "x a" + text_shown(h, run) + "b y\n";
  if (run.format == Format::type3)
    return "\n\n ** Packet \"" + name +
           "\":\nFrom: Sysop@testnet#2:250/1\nTo:  testnet#2:250/20\nCreator: Test 1.0\n"
           "\n\n ** Message #1:\n\nFrom: " +
           line + "@testnet#2:250/10\nTo:   " + line +
           "\nDate: 1990/01/05 08:30:00\nSubj: " + line + "\n**Netmail\nID:   1\n" + chrs + "\nX" +
           line + " " + line + "\n" + text + count_line();
  return "\n\n ** Packet \"" + name +
         "\":\nFrom: testnet#2:250/10\nTo:  testnet#2:250/20\n"
         "Creator: FSC-0045 header, product code 0x00\n\nType 2.2"
         "\n\n ** Message #1:\n\nFrom: " +
         field + "@testnet#2:250/10\nTo:   " + field +
         "@testnet#2:250/20\nDate: 1990/01/05 08:30:00\nSubj: " + field + "\n**Netmail\nID:   \n" +
         chrs + "\nX" + line + " " + line + "\n" + text + count_line();
}

// The units of a shown text: ^X, \xNN, <U+XXXX> and single bytes, each
// taking as many columns as it has bytes (the texts here hold no character
// of more than one byte that is kept).
std::vector<std::string> units(const std::string& shown) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < shown.size()) {
    std::size_t size = 1;
    if (shown[at] == '^') size = 2;
    if (shown.compare(at, 2, "\\x") == 0) size = 4;
    if (shown.compare(at, 3, "<U+") == 0) size = shown.find('>', at) + 1 - at;
    found.push_back(shown.substr(at, size));
    at += size;
  }
  return found;
}

// A column of the summary: the units that fit `width`, blanks up to it,
// and one behind it.
std::string column(const std::string& shown, std::size_t width) {
  std::string cut;
  for (const std::string& unit : units(shown)) {
    if (cut.size() + unit.size() > width) break;
    cut += unit;
  }
  return cut + std::string(width - cut.size(), ' ') + " ";
}

// The summary's line: number, date, From, To, area, subject, size.
std::string expected_summary(const Hostile& h, const Reading& run) {
  const std::string field = "a" + field_shown(h, run) + "b";
  const bool in_line = h.in_a_line || run.format == Format::type2;
  const std::string name = in_line ? field : "ab";
  const std::string size = std::to_string(text_of(h.bytes).size());
  return "    1 1990/01/05 " + column(name, 12) + column(name, 12) + column("netmail", 10) +
         column(name, 17) + std::string(8 - size.size(), ' ') + size + "\n" + count_line();
}

// A strict reading of UTF-8 (RFC 3629), byte by byte, giving the code
// points; false at the first byte of no valid sequence.
bool read_utf8(const std::string& bytes, std::vector<char32_t>& code_points) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 1;
    char32_t code = lead;
    char32_t least = 0;
    if (lead >= 0x80) {
      if (lead >= 0xC0 && lead < 0xE0) {
        length = 2, code = lead & 0x1F, least = 0x80;
      } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, code = lead & 0x0F, least = 0x800;
      } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4, code = lead & 0x07, least = 0x10000;
      } else {
        return false;
      }
      if (at + length > bytes.size()) return false;
      for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
      }
      if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    code_points.push_back(code);
    at += length;
  }
  return true;
}

// What a terminal must not get: control characters but the line ends the
// program writes, DEL; in a UTF-8 locale anything but valid UTF-8, C1
// controls and the characters that hide or reorder text; in the C locale
// the bytes 0x80 to 0x9F, which a terminal of single bytes takes as C1.
void expect_safe_for_a_terminal(const std::string& output, Locale locale) {
  for (const char c : output) {
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F)
        << "byte " << static_cast<int>(byte) << " in " << output;
    if (locale == Locale::c) {
      ASSERT_FALSE(byte >= 0x80 && byte <= 0x9F) << output;
    }
  }
  if (locale == Locale::c) return;
  std::vector<char32_t> code_points;
  ASSERT_TRUE(read_utf8(output, code_points)) << output;
  for (const char32_t code : code_points) {
    const bool c1 = code >= 0x80 && code <= 0x9F;
    const bool hidden = (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
                        (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF;
    ASSERT_FALSE(c1 || hidden) << "U+" << std::hex << static_cast<unsigned>(code) << " in "
                               << output;
  }
}

// Every line of `output` parsed strictly; each object in turn.
std::vector<Json> json_lines(const std::string& output) {
  std::vector<Json> objects;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<char32_t> code_points;
    EXPECT_TRUE(read_utf8(line, code_points)) << line;
    objects.push_back(Json::parse(line, nullptr, false));
    EXPECT_FALSE(objects.back().is_discarded()) << line;
  }
  return objects;
}

std::string base64(const std::string& bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= bytes.size() - i ? ALPHABET[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

// The JSON objects of the packet and its message, read back: every text as
// the packet holds it, decoded (or read as UTF-8 and CP437), its bytes in
// base64 beside it where some do not decode, and their count.
void expect_json(const std::vector<Json>& objects, const Hostile& h, const Reading& run) {
  ASSERT_EQ(objects.size(), 3U);
  const std::string value = run.decoded ? h.json : h.json_cp437;
  const std::string text = "a" + value + "b";
  const std::string line = h.in_a_line ? text : "ab";
  const bool raw_given = run.decoded && h.undecodable > 0;
  // The file name is its bytes, UTF-8 where they are, whatever the charset.
  const Json& header = objects[0];
  EXPECT_EQ(header["name"], FILE_NAME_START + h.json + FILE_NAME_END);
  EXPECT_EQ(header.contains("name_base64"), h.undecodable > 0);
  if (h.undecodable > 0) {
    EXPECT_EQ(header["name_base64"], base64(file_name(h)));
  }
  EXPECT_EQ(header["undecodable_bytes"], h.undecodable);
  const Json& message = objects[1];
  const std::string from_raw =
      (run.format == Format::type2 || h.in_a_line ? "a" + h.bytes + "b" : "ab") +
      "@testnet#2:250/10";
  const std::string name = run.format == Format::type2 ? text : line;
  EXPECT_EQ(message["from"], name + "@testnet#2:250/10");
  EXPECT_EQ(message["to"], name + "@testnet#2:250/20");
  EXPECT_EQ(message["from_name"], name);
  EXPECT_EQ(message["to_name"], name);
  EXPECT_EQ(message["subject"], name);
  const Json extension = Json::array({"X" + line, line});
  EXPECT_EQ(message["lines"], run.decoded
                                  ? Json::array({Json::array({"CHRS", "UTF-8 4"}), extension})
                                  : Json::array({extension}));
  EXPECT_EQ(message["text"], "x " + text + " y\r");
  // The fields that hold the bytes: From and To, the names alone, Subject,
  // the line's name and value, the text; in a type 3 header only where CR
  // ends no line.
  const bool fields_hold_them = run.format == Format::type2 || h.in_a_line;
  const int fields = 1 + (fields_hold_them ? 5 : 0) + (h.in_a_line ? 2 : 0);
  const int count = run.decoded ? fields * h.undecodable : 0;
  EXPECT_EQ(message["undecodable_bytes"], count);
  EXPECT_EQ(message.contains("from_base64"), raw_given && fields_hold_them);
  EXPECT_EQ(message.contains("lines_base64"), raw_given && h.in_a_line);
  EXPECT_EQ(message.contains("text_base64"), raw_given);
  if (raw_given) {
    EXPECT_EQ(message["text_base64"], base64(text_of(h.bytes)));
  }
  if (message.contains("from_base64")) {
    EXPECT_EQ(message["from_base64"], base64(from_raw));
  }
}

void expect_ascii(const std::string& output) {
  for (const char c : output) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << output;
}

class HostileBytes : public ::testing::TestWithParam<Hostile> {};

// Each form on a pseudo-terminal, in both locales, of both formats,
// undecoded and decoded.
TEST_P(HostileBytes, EveryFormOnATerminalShowsThemAsText) {
  const Hostile& h = GetParam();
  const std::string json_name = FILE_NAME_START + h.json + FILE_NAME_END;
  for (const Format format : {Format::type3, Format::type2}) {
    for (const bool decoded : {false, true}) {
      for (const Locale locale : {Locale::utf8, Locale::c}) {
        const Reading run{format, decoded, locale};
        SCOPED_TRACE(format_name(run));
        TempDir dir;
        dir.write(file_name(h), packet(h, run));
        const char* name = locale == Locale::utf8 ? "C.UTF-8" : "C";
        const std::vector<std::pair<std::string, std::string>> environment = {{"LANG", name},
                                                                              {"LC_ALL", name}};
        const TerminalRun listing =
            run_on_terminal(LUMENO, {file_name(h)}, dir.path(), environment);
        if (!listing.started) GTEST_SKIP() << "no pseudo-terminal to be had";
        EXPECT_EQ(listing.exit_status, 9);
        EXPECT_EQ(listing.output, expected_listing(h, run));
        expect_safe_for_a_terminal(listing.output, locale);

        const TerminalRun summary =
            run_on_terminal(LUMENO, {"-s", file_name(h)}, dir.path(), environment);
        EXPECT_EQ(summary.exit_status, 9);
        EXPECT_EQ(summary.output, expected_summary(h, run));
        expect_safe_for_a_terminal(summary.output, locale);

        const TerminalRun json =
            run_on_terminal(LUMENO, {"--json", file_name(h)}, dir.path(), environment);
        EXPECT_EQ(json.exit_status, 9);
        expect_safe_for_a_terminal(json.output, locale);
        // A terminal whose locale is not UTF-8 gets ASCII alone.
        if (locale == Locale::c) expect_ascii(json.output);
        expect_json(json_lines(json.output), h, run);

        // The check's lines each begin with the file's name, shown as the
        // listing shows it; its JSON names the file as --json does.
        const TerminalRun check =
            run_on_terminal(LUMENO, {"--check", file_name(h)}, dir.path(), environment);
        EXPECT_TRUE(check.exit_status == 9 || check.exit_status == 10) << check.exit_status;
        expect_safe_for_a_terminal(check.output, locale);
        std::string shown_name = FILE_NAME_START;
        shown_name.append(name_shown(h, run)).append(FILE_NAME_END).append(":");
        std::istringstream check_lines(check.output);
        int lines = 0;
        for (std::string line; std::getline(check_lines, line); ++lines)
          EXPECT_EQ(line.compare(0, shown_name.size(), shown_name), 0) << line;
        EXPECT_GT(lines, 0);
        const TerminalRun check_json =
            run_on_terminal(LUMENO, {"--check", "--json", file_name(h)}, dir.path(), environment);
        EXPECT_EQ(check_json.exit_status, check.exit_status);
        expect_safe_for_a_terminal(check_json.output, locale);
        if (locale == Locale::c) expect_ascii(check_json.output);
        const std::vector<Json> findings = json_lines(check_json.output);
        EXPECT_EQ(findings.size(), static_cast<std::size_t>(lines));
        for (const Json& finding : findings) EXPECT_EQ(finding["file"], json_name);
      }
    }
  }
}

// Into a pipe, the JSON lines say the same, and the listing writes every
// byte as the packet holds it.
TEST_P(HostileBytes, IntoAPipeJsonSaysTheSameAndTheListingKeepsTheBytes) {
  const Hostile& h = GetParam();
  for (const Format format : {Format::type3, Format::type2}) {
    for (const bool decoded : {false, true}) {
      const Reading run{format, decoded, Locale::utf8};
      SCOPED_TRACE(format_name(run));
      TempDir dir;
      dir.write(file_name(h), packet(h, run));
      RunOptions options;
      options.directory = dir.path();
      options.environment = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
      const ProgramRun json = run_program(LUMENO, {"--json", file_name(h)}, options);
      EXPECT_EQ(json.exit_status, 9);
      EXPECT_EQ(json.errors, "");
      expect_json(json_lines(json.output), h, run);
      const ProgramRun listing = run_program(LUMENO, {file_name(h)}, options);
      EXPECT_NE(listing.output.find("\nSubj: " +
                                    (format == Format::type2 || h.in_a_line ? "a" + h.bytes + "b"
                                                                            : std::string("ab")) +
                                    "\n"),
                std::string::npos);
      EXPECT_NE(listing.output.find("\n ** Packet \"" + file_name(h) + "\":\n"), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, HostileBytes, ::testing::ValuesIn(HOSTILE), table::CaseName());

}  // namespace
