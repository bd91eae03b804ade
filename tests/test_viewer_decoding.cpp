// Listings whose texts are decoded from the character set that each message
// names: with --decode into a pipe, and by default on a terminal, under a
// UTF-8 locale. The expected bytes are the UTF-8 forms of the characters
// that the code pages give the packet's bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "help_texts.h"
#include "packet_files.h"
#include "run_on_terminal.h"
#include "run_program.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string LUMENO = LUMENO_PATH;

// "Привет" in CP866, in KOI8-R and in UTF-8; "Петр" in CP866 and UTF-8.
const std::string PRIVET_CP866 = "\x8F\xE0\xA8\xA2\xA5\xE2";
const std::string PRIVET_KOI8R = "\xF0\xD2\xC9\xD7\xC5\xD4";
const std::string PRIVET = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const std::string PETR_CP866 = "\x8F\xA5\xE2\xE0";
const std::string PETR = "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80";

// A message's texts, as the packet holds them and as they are listed.
struct Texts {
  std::string from;  // the name, before "@testnet#2:250/10"
  std::string to;    // the name, before "@testnet#2:250/20"
  std::string subject;
  std::vector<std::string> extensions;
  std::string text;  // lines ended by CR in the packet, by LF in the listing
};

struct Case {
  const char* name;
  std::vector<std::string> options;  // before the packet's name
  Texts packet;
  Texts listed;
  // Where the terminal shows another listing than --decode into a pipe
  // (bytes that are not decoded, in their visible form).
  std::optional<Texts> on_terminal = std::nullopt;
};

std::string packet_of(const Texts& t) {
  return type3::header({}) + type3::message({.from = t.from + "@testnet#2:250/10",
                                             .to = t.to + "@testnet#2:250/20",
                                             .subject = t.subject,
                                             .extensions = t.extensions,
                                             .text = t.text});
}

// The whole listing of the one-message packet "p".
std::string listing_of(const Texts& t) {
  std::string listing =
      "\n\n ** Packet \"p\":\nFrom: Sysop@testnet#2:250/1\nTo:  testnet#2:250/20\n"
      "Creator: Test 1.0\n\n\n ** Message #1:\n\nFrom: " +
      t.from + "@testnet#2:250/10\nTo:   " + t.to +
      "\nDate: 1990/01/05 08:30:00\nSubj: " + t.subject + "\n**Netmail\nID:   1\n";
  for (const std::string& line : t.extensions) listing += "\n" + line;
  return listing + "\n" + t.text + "\n\n\n ** \"Processed\" 1 msgs\n";
}

// 51 lines of 79 characters and one of 15 and the euro sign, each ended by
// `end`: the euro sign's three bytes stand at 4095 to 4097 of the text, so
// that the first chunk of 4096 bytes ends inside it.
std::string across_the_chunk_end(char end) {
  std::string text;
  for (int i = 0; i < 51; ++i) text += std::string(79, 'a') + end;
  return text + std::string(15, 'b') + "\xE2\x82\xAC" + end;
}

const std::vector<Case> CASES = {
    {"Cp866ByChrs",
     {},
     {PETR_CP866, "Bob", PRIVET_CP866, {"CHRS CP866 2"}, PRIVET_CP866 + "\r"},
     {PETR, "Bob", PRIVET, {"CHRS CP866 2"}, PRIVET + "\n"}},
    // ALT is CP866; the value of an additional line is decoded too.
    {"AltByChrs",
     {},
     {"A", "B", "x", {"CHRS ALT 2", "NOTE " + PRIVET_CP866}, "\xF0\r"},
     {"A", "B", "x", {"CHRS ALT 2", "NOTE " + PRIVET}, "\xD0\x81\n"}},
    // CP437: u with diaeresis, the double box corners and lines, C cedilla,
    // and 0x9B, the cent sign.
    {"Cp437ByCodepage",
     {},
     {"A",
      "B",
      "\x81"
      "ber",
      {"CODEPAGE 437"},
      "\xC9\xCD\xBB\r\xBA\x80\x9B\xBA\r"},
     {"A",
      "B",
      "\xC3\xBC"
      "ber",
      {"CODEPAGE 437"},
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x91\xC3\x87\xC2\xA2\xE2\x95\x91\n"}},
    {"IbmpcByChrs",
     {},
     {"A", "B", "x", {"CHRS IBMPC 2"}, "\xE1\r"},
     {"A", "B", "x", {"CHRS IBMPC 2"}, "\xC3\x9F\n"}},
    // LATIN-1 is ISO-8859-1; its 0x9B is U+009B, a control shown visibly.
    {"Latin1ByChrs",
     {},
     {"Ren\xE9",
      "B",
      "caf\xE9",
      {"CHRS LATIN-1 2"},
      "Gr\xFC\xDF"
      "e \x9B[2J\r"},
     {"Ren\xC3\xA9",
      "B",
      "caf\xC3\xA9",
      {"CHRS LATIN-1 2"},
      "Gr\xC3\xBC\xC3\x9F"
      "e \\xC2\\x9B[2J\n"}},
    {"Koi8rByChrs",
     {},
     {"A", "B", PRIVET_KOI8R, {"CHRS KOI8-R 2"}, PRIVET_KOI8R + "\r\x80\r"},
     {"A", "B", PRIVET, {"CHRS KOI8-R 2"}, PRIVET + "\n\xE2\x94\x80\n"}},
    // UTF-8 as it is, but a byte that no character begins, and one that
    // begins one without its end.
    {"Utf8ByChrs",
     {},
     {"A", "B", "\xE2\x82\xAC", {"CHRS UTF-8 4"}, "5 \xE2\x82\xAC \xFF \xC3(\r"},
     {"A", "B", "\xE2\x82\xAC", {"CHRS UTF-8 4"}, "5 \xE2\x82\xAC \\xFF \\xC3(\n"}},
    // ESC and BEL after decoding are shown as on a terminal.
    {"ControlsAfterDecoding",
     {},
     {"A", "B", "\x1B[2J", {"CHRS CP866 2"}, "\x07\x1B[31m\r"},
     {"A", "B", "^[[2J", {"CHRS CP866 2"}, "^G^[[31m\n"}},
    {"NoneAndCharset",
     {"--charset=CP866"},
     {"A", "B", PRIVET_CP866, {}, PRIVET_CP866 + "\r"},
     {"A", "B", PRIVET, {}, PRIVET + "\n"}},
    {"NoneAndCharsetAsTwoArguments",
     {"--charset", "CP866"},
     {"A", "B", PRIVET_CP866, {}, PRIVET_CP866 + "\r"},
     {"A", "B", PRIVET, {}, PRIVET + "\n"}},
    {"NoneAndCharsetByIdentifier",
     {"--charset=ALT"},
     {"A", "B", "x", {}, PRIVET_CP866 + "\r"},
     {"A", "B", "x", {}, PRIVET + "\n"}},
    {"UnknownAndCharset",
     {"--charset=KOI8-R"},
     {"A", "B", "x", {"CHRS X-UNKNOWN 2"}, PRIVET_KOI8R + "\r"},
     {"A", "B", "x", {"CHRS X-UNKNOWN 2"}, PRIVET + "\n"}},
    // The message's own character set comes before --charset.
    {"ChrsBeforeCharset",
     {"--charset=KOI8-R"},
     {"A", "B", "x", {"CHRS CP866 2"}, PRIVET_CP866 + "\r"},
     {"A", "B", "x", {"CHRS CP866 2"}, PRIVET + "\n"}},
    // Neither: the bytes as they stand, visible on a terminal.
    {"UnknownWithoutCharset",
     {},
     {"A", "B", "\x8F\xE0", {"CHRS X-UNKNOWN 2"}, "\x8F\xE0\r"},
     {"A", "B", "\x8F\xE0", {"CHRS X-UNKNOWN 2"}, "\x8F\xE0\n"},
     Texts{"A", "B", "\\x8F\\xE0", {"CHRS X-UNKNOWN 2"}, "\\x8F\\xE0\n"}},
    {"NoneWithoutCharset",
     {},
     {"A", "B", "caf\xE9", {}, "caf\xE9\r"},
     {"A", "B", "caf\xE9", {}, "caf\xE9\n"},
     Texts{"A", "B", "caf\\xE9", {}, "caf\\xE9\n"}},
    // Lines of 80 columns: 40 characters of two columns each, and 79
    // characters, of which the last carries a combining acute accent, and
    // one more; box lines of CP437 cut by columns, not by their three bytes.
    {"WideAndCombiningCharactersWrapAt80Columns",
     {},
     {"A",
      "B",
      "x",
      {"CHRS UTF-8 4"},
      [] {
        std::string text;
        for (int i = 0; i < 41; ++i) text += "\xE4\xB8\xAD";
        return text + "\r" + std::string(79, 'a') + "e\xCC\x81" + "b\r";
      }()},
     {"A",
      "B",
      "x",
      {"CHRS UTF-8 4"},
      [] {
        std::string text;
        for (int i = 0; i < 40; ++i) text += "\xE4\xB8\xAD";
        return text + "\n\xE4\xB8\xAD\n" + std::string(79, 'a') + "e\xCC\x81" + "\nb\n";
      }()}},
    // The euro sign's three bytes stand at 4095 to 4097 of the text: the
    // first chunk of 4096 bytes ends inside it.
    {"CharacterAcrossTheChunkEnd",
     {},
     {"A", "B", "x", {"CHRS UTF-8 4"}, across_the_chunk_end('\r')},
     {"A", "B", "x", {"CHRS UTF-8 4"}, across_the_chunk_end('\n')}},
    {"BoxLinesWrapAt80Columns",
     {},
     {"A", "B", "x", {"CHRS CP437 2"}, std::string(100, '\xCD') + "\r"},
     {"A",
      "B",
      "x",
      {"CHRS CP437 2"},
      [] {
        std::string line;
        for (int i = 0; i < 80; ++i) line += "\xE2\x95\x90";
        return line + "\n" + line.substr(0, 60) + "\n";
      }()}},
};

class DecodedListing : public ::testing::TestWithParam<Case> {};

TEST_P(DecodedListing, WithDecodeIntoAPipe) {
  const Case& c = GetParam();
  TempDir dir;
  dir.write("p", packet_of(c.packet));
  std::vector<std::string> arguments = c.options;
  arguments.insert(arguments.begin(), "--decode");
  arguments.push_back("p");
  const ProgramRun run = run_program(
      LUMENO, arguments, {.directory = dir.path(), .environment = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, listing_of(c.listed));
}

TEST_P(DecodedListing, OnATerminal) {
  const Case& c = GetParam();
  TempDir dir;
  dir.write("p", packet_of(c.packet));
  std::vector<std::string> arguments = c.options;
  arguments.push_back("p");
  const TerminalRun run = run_on_terminal(LUMENO, arguments, dir.path(), {{"LC_ALL", "C.UTF-8"}});
  if (!run.started) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output, listing_of(c.on_terminal.value_or(c.listed)));
}

// With --raw, or into a pipe without --decode, nothing is decoded.
TEST_P(DecodedListing, NotWithRawNorIntoAPipeWithoutDecode) {
  const Case& c = GetParam();
  TempDir dir;
  dir.write("p", packet_of(c.packet));
  // The text as it stands, in display lines of 80 bytes: the table's long
  // lines have no blanks.
  Texts raw = c.packet;
  raw.text.clear();
  std::size_t line_start = 0;
  for (std::size_t end; (end = c.packet.text.find('\r', line_start)) != std::string::npos;
       line_start = end + 1) {
    const std::string line = c.packet.text.substr(line_start, end - line_start);
    for (std::size_t at = 0; at == 0 || at < line.size(); at += 80)
      raw.text += line.substr(at, 80) + "\n";
  }
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--decode", "--raw"}, {"--raw", "--decode"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("p");
    const ProgramRun run = run_program(
        LUMENO, arguments, {.directory = dir.path(), .environment = {{"LC_ALL", "C.UTF-8"}}});
    EXPECT_EQ(run.exit_status, 9);
    EXPECT_EQ(run.output, listing_of(raw));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodedListing, ::testing::ValuesIn(CASES), table::CaseName());

// With --decode and -v into a pipe, what is not decoded is shown visibly,
// as on a terminal: here the ID's ESC.
TEST(DecodedListing, DecodeAndVisible) {
  TempDir dir;
  const Texts texts = {"A", "B", "x\x9B", {"CHRS CP866 2"}, PRIVET_CP866 + "\r"};
  std::string packet = packet_of(texts);
  packet.replace(packet.find("\r1\r"), 3,
                 "\r\x1B"
                 "1\r");
  dir.write("p", packet);
  std::string listing = listing_of({"A", "B", "x\xD0\xAB", {"CHRS CP866 2"}, PRIVET + "\n"});
  listing.replace(listing.find("ID:   1"), 7, "ID:   ^[1");
  const ProgramRun run =
      run_program(LUMENO, {"--decode", "-v", "p"},
                  {.directory = dir.path(), .environment = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(run.output, listing);
}

// Into the C locale's ASCII, a character that it cannot hold is shown as
// the \xNN of its UTF-8 bytes.
TEST(DecodedListing, IntoTheCLocale) {
  TempDir dir;
  dir.write("p", packet_of({"A",
                            "B",
                            "x",
                            {"CHRS CP866 2"},
                            "\x8F"
                            "a\r"}));
  const ProgramRun run = run_program(LUMENO, {"--decode", "p"},
                                     {.directory = dir.path(), .environment = {{"LC_ALL", "C"}}});
  EXPECT_EQ(run.output, listing_of({"A", "B", "x", {"CHRS CP866 2"}, "\\xD0\\x9Fa\n"}));
}

// A type 2 packet's CHRS control line names the character set of its
// names, subject and text.
TEST(DecodedListing, Type2ChrsControlLine) {
  TempDir dir;
  dir.write("p", type2::fts0001_header({2, 250, 10, 0, ""}, {2, 250, 20, 0, ""}, "") +
                     type2::packed({250, 10, 250, 20, "05 Jan 90  08:30:00", PETR_CP866, PETR_CP866,
                                    PRIVET_CP866,
                                    "\x01"
                                    "CHRS: CP866 2\r" +
                                        PRIVET_CP866 + "\r"}) +
                     type2::END_MARKER);
  const ProgramRun run = run_program(
      LUMENO, {"--decode", "p"}, {.directory = dir.path(), .environment = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output,
            "\n\n ** Packet \"p\":\nFrom: 2:250/10\nTo:  2:250/20\n"
            "Creator: FTS-0001 header, product code 0x00\n\nType 2"
            "\n\n ** Message #1:\n\nFrom: " +
                PETR + "@2:250/10\nTo:   " + PETR + "@2:250/20\nDate: 1990/01/05 08:30:00\nSubj: " +
                PRIVET + "\n**Netmail\nID:   \n\nCHRS CP866 2\n" + PRIVET +
                "\n\n\n\n ** \"Processed\" 1 msgs\n");
}

TEST(DecodedListing, UnknownCharsetIsAUsageFailure) {
  const ProgramRun run = run_program(LUMENO, {"--charset=X-UNKNOWN", "p"});
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "lumeno: X-UNKNOWN: unknown character set\n" + LUMENO_USAGE);
}

}  // namespace
