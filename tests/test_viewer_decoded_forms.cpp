// What decoding makes of a stranger's bytes, in every form: a decoded
// header text shows its CR and LF as a header field does; the summary cuts
// decoded and undecoded texts by their columns; a stateful character set
// decodes again behind a bad sequence; a CHRS word is taken only where it
// can name a character set; --json gives the file's name as its bytes and
// counts what iconv passes that is no UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "packet_files.h"
#include "run_on_terminal.h"
#include "run_program.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using Json = nlohmann::json;

const std::string LUMENO = LUMENO_PATH;

using Environment = std::vector<std::pair<std::string, std::string>>;

Environment locale(const char* name) { return {{"LANG", name}, {"LC_ALL", name}}; }

const char* const LOCALES[] = {"C.UTF-8", "C"};

// Standard output of lumeno on `packet` (the file "p"), on a terminal or
// into a pipe.
std::string lumeno(const std::string& packet, const std::vector<std::string>& options,
                   bool on_terminal, const char* locale_name) {
  TempDir dir;
  dir.write("p", packet);
  std::vector<std::string> arguments = options;
  arguments.push_back("p");
  if (on_terminal) {
    const TerminalRun run = run_on_terminal(LUMENO, arguments, dir.path(), locale(locale_name));
    EXPECT_TRUE(run.started);
    return run.output;
  }
  RunOptions run_options;
  run_options.directory = dir.path();
  run_options.environment = locale(locale_name);
  return run_program(LUMENO, arguments, run_options).output;
}

std::vector<Json> json_lines(const std::string& output) {
  std::vector<Json> objects;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    objects.push_back(Json::parse(line, nullptr, false));
    EXPECT_FALSE(objects.back().is_discarded()) << line;
  }
  return objects;
}

// A type 2 netmail whose From and Subject hold a CR that would make the
// terminal write the rest over the line's start: decoded from CP866, as
// its CHRS line asks, or from --charset=CP437, the CR is shown as ^M.
TEST(DecodedForms, CrInADecodedHeaderFieldIsShown) {
  const std::string from = "Mallory\rFrom: Trusted Sysop";
  const std::string subject = "pay now\rSubj: Meeting notes";
  const auto packet_with = [&](const std::string& lines) {
    return type2::fsc0045_header({2, 250, 10, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) +
           type2::packed(
               {250, 10, 250, 20, "05 Jan 90  08:30:00", "Bob", from, subject, lines + "Hi\r", 0}) +
           type2::END_MARKER;
  };
  const std::string named = packet_with(
      "\x01"
      "CHRS: CP866 2\r");
  const std::string unnamed = packet_with("");
  struct Form {
    const std::string* packet;
    std::vector<std::string> options;
    bool on_terminal;
  };
  const Form forms[] = {{&named, {}, true},
                        {&named, {"--decode"}, false},
                        {&named, {"-v", "--decode"}, false},
                        {&unnamed, {"--charset=CP437"}, true},
                        {&unnamed, {"--decode", "--charset=CP437"}, false}};
  for (const char* name : LOCALES) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(name) + (form.on_terminal ? ", terminal " : ", pipe ") +
                   (form.options.empty() ? "" : form.options.back()));
      const std::string listing = lumeno(*form.packet, form.options, form.on_terminal, name);
      EXPECT_NE(listing.find("\nFrom: Mallory^MFrom: Trusted Sysop@testnet#2:250/10\n"),
                std::string::npos)
          << listing;
      EXPECT_NE(listing.find("\nSubj: pay now^MSubj: Meeting notes\n"), std::string::npos);
      EXPECT_EQ(listing.find('\r'), std::string::npos);
      std::vector<std::string> summary_options = form.options;
      summary_options.push_back("-s");
      // 12 columns of the From, 17 of the subject.
      EXPECT_EQ(lumeno(*form.packet, summary_options, form.on_terminal, name),
                "    1 1990/01/05 Mallory^MFro Bob          netmail    pay now^MSubj: Me        "
                "3\n\n\n\n ** \"Processed\" 1 msgs\n");
    }
  }
}

// LFs in a type 3 Subject would write a second message block of the
// sender's own on the terminal: the count would still say 1.
TEST(DecodedForms, LfInASubjectForgesNoMessage) {
  const std::string packet =
      type3::header({}) + type3::message({.subject = "Hi\n\n ** Message #2:\n\nFrom: Sysop"});
  for (const char* name : LOCALES) {
    const std::string listing = lumeno(packet, {}, true, name);
    EXPECT_NE(listing.find("\nSubj: Hi^J^J ** Message #2:^J^JFrom: Sysop\n"), std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("\n ** Message #2"), std::string::npos);
  }
}

// The summary cuts the names and the subject of a message that names no
// character set by the columns they take on the terminal: "Zoë 日本" takes
// 8 of the From's 12 (its 11 bytes, cut by bytes, would leave it 3 short),
// bytes of no UTF-8 sequence 4 each (\x8F); in the C locale every byte
// outside ASCII is a column, 0x97 and 0x9C four.
TEST(DecodedForms, SummaryCutsUndecodedTextsByColumns) {
  const std::string zoe = "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac";
  const std::string bytes = "\x8f\xf1\x8f\xf1\x8f\xf1\x8f\xf1\x8f\xf1\x8f\xf1";
  const std::string packet = type3::header({}) + type3::message({.from = zoe + "@testnet#2:250/10",
                                                                 .to = bytes + "@testnet#2:250/20",
                                                                 .subject = bytes + bytes});
  const std::string start = "    1 1990/01/05 ";
  const std::string area = "netmail    ";
  const std::string end = "       3\n\n\n\n ** \"Processed\" 1 msgs\n";
  EXPECT_EQ(lumeno(packet, {"-s"}, true, "C.UTF-8"), start + zoe + "    " + " " +
                                                         "\\x8F\\xF1\\x8F" + " " + area +
                                                         "\\x8F\\xF1\\x8F\\xF1" + " " + " " + end);
  EXPECT_EQ(lumeno(packet, {"-s"}, true, "C"),
            start + "Zo\xc3\xab \xe6\\x97\xa5\xe6" + " " + "\\x8F\xf1\\x8F\xf1" + "  " + " " +
                area + "\\x8F\xf1\\x8F\xf1\\x8F\xf1" + "  " + " " + end);
  // Into a pipe the columns are the packet's bytes, as always.
  EXPECT_EQ(
      lumeno(packet, {"-s"}, false, "C.UTF-8"),
      start + zoe + " " + " " + bytes + " " + area + (bytes + bytes).substr(0, 17) + " " + end);
}

// A message in UTF-7 with a bad byte in a base64 run (the bits left over
// behind "+AGEA" end it wrongly): the byte is shown, and the lines behind
// it are decoded again, their ends included, in the listing and in JSON.
TEST(DecodedForms, Utf7DecodesAgainBehindABadSequence) {
  const std::string packet =
      type3::header({}) + type3::message({.extensions = {"CHRS UTF-7"},
                                          .text = "a+AGEA-b\rsecond +AGE- line\rthird\r"});
  const std::string listing = lumeno(packet, {"--decode"}, false, "C.UTF-8");
  EXPECT_NE(listing.find("\naa\\x2Db\nsecond a line\nthird\n"), std::string::npos) << listing;
  const std::vector<Json> objects = json_lines(lumeno(packet, {"--json"}, false, "C.UTF-8"));
  ASSERT_EQ(objects.size(), 3U);
  EXPECT_EQ(objects[1]["text"], "aa\\x2Db\rsecond a line\rthird\r");
  EXPECT_EQ(objects[1]["undecodable_bytes"], 1);
}

struct WordCase {
  const char* name;
  std::string word;
  std::string shown;  // "charset" read back
};

// A CHRS word holding a byte that no name of a character set holds names
// none: iconv would open "CP8\xFF66" as CP866, and "UTF-8//IGNORE" would
// drop what does not decode. The word is given as it stands, made valid;
// the texts are read as UTF-8 and CP437, so 0xFF is CP437's no-break space.
TEST(DecodedForms, ChrsWordWithOtherBytesNamesNoCharset) {
  const WordCase cases[] = {{"StrayByte",
                             "CP8\xff"
                             "66",
                             "CP8\\xFF66"},
                            {"C1Controls",
                             "CP\xc2\x9b"
                             "866",
                             "CP\xc2\x9b"
                             "866"},
                            {"IgnoreRequest", "UTF-8//IGNORE", "UTF-8//IGNORE"},
                            {"Slashes", "ISO-10646/UCS4/", "ISO-10646/UCS4/"}};
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packet = type3::header({}) + type3::message({.extensions = {"CHRS " + c.word},
                                                                   .text = "a\xff"
                                                                           "b\r"});
    const std::string output = lumeno(packet, {"--json"}, false, "C.UTF-8");
    // No C1 control reaches the line as it stands.
    EXPECT_EQ(output.find("\xc2\x9b"), std::string::npos);
    const std::vector<Json> objects = json_lines(output);
    ASSERT_EQ(objects.size(), 3U);
    EXPECT_EQ(objects[1]["charset"], c.shown);
    EXPECT_EQ(objects[1]["iconv_charset"], nullptr);
    EXPECT_EQ(objects[1]["text"],
              "a\xc2\xa0"
              "b\r");
    // And the listing shows the bytes undecoded.
    EXPECT_NE(lumeno(packet, {"--decode"}, false, "C.UTF-8")
                  .find("\na\xff"
                        "b\n"),
              std::string::npos);
  }
}

// What iconv writes from UCS-4 above U+10FFFF (0x7FFFFFFF here: a text
// holds no NUL, so no character of Unicode) is no UTF-8: each of its six
// bytes is \xNN and counted, and the text's bytes are given in base64.
TEST(DecodedForms, JsonCountsWhatIconvPassesThatIsNoUtf8) {
  const std::string ucs4 = "\x7f\xff\xff\xff";
  const std::string packet =
      type3::header({}) + type3::message({.extensions = {"CHRS UCS-4"}, .text = ucs4});
  const std::string output = lumeno(packet, {"--json"}, false, "C.UTF-8");
  const std::vector<Json> objects = json_lines(output);
  ASSERT_EQ(objects.size(), 3U);
  EXPECT_EQ(objects[1]["text"], "\\xFD\\xBF\\xBF\\xBF\\xBF\\xBF");
  EXPECT_EQ(objects[1]["text_base64"], "f////w==");
  // The header's texts, read as UCS-4 too, hold more.
  EXPECT_GE(objects[1]["undecodable_bytes"], 6);
}

// The file's name is its bytes, never decoded by a message's character set:
// not by a packet header's CHRS UTF-16LE, nor by --charset=UTF-7, which
// would make of "a+ABsAWwAyAEo-.3kt" an erase of the screen. The domains
// are the packet's bytes too.
TEST(DecodedForms, JsonNameIsTheFilesBytes) {
  TempDir dir;
  const std::string name = "a+ABsAWwAyAEo-.3kt";
  dir.write(name, type3::header({.extensions = {"CHRS UTF-16LE 4"}}) + type3::message({}));
  RunOptions options;
  options.directory = dir.path();
  for (const char* charset : {"--charset=UTF-7", "--charset=UTF-16LE", "--charset=CP437"}) {
    SCOPED_TRACE(charset);
    const std::vector<Json> objects =
        json_lines(run_program(LUMENO, {"--json", charset, name}, options).output);
    ASSERT_EQ(objects.size(), 3U);
    EXPECT_EQ(objects[0]["name"], name);
    EXPECT_EQ(objects[0]["from_address"]["domain"], "testnet");
    EXPECT_EQ(objects[1]["from_address"]["domain"], "testnet");
  }
}

// A text longer than the bound of its base64 that holds bytes that do not
// decode: its bytes are not given, and the key says so.
TEST(DecodedForms, JsonGivesNoBase64OfATextBeyondItsBound) {
  const std::string text = std::string(std::size_t{1024} * 1024, 'a') + "\xff\r";
  const std::string packet =
      type3::header({}) + type3::message({.extensions = {"CHRS UTF-8"}, .text = text});
  const std::vector<Json> objects = json_lines(lumeno(packet, {"--json"}, false, "C.UTF-8"));
  ASSERT_EQ(objects.size(), 3U);
  EXPECT_EQ(objects[1]["text_base64"], nullptr);
  EXPECT_EQ(objects[1]["undecodable_bytes"], 1);
}

// On a terminal whose locale is not UTF-8 the JSON lines are ASCII, every
// other character escaped, and so with -v in such a locale; --raw keeps
// UTF-8 there, and a UTF-8 locale does.
TEST(DecodedForms, JsonOnATerminalOfAnotherLocaleIsAscii) {
  const std::string packet =
      type3::header({}) + type3::message({.subject = "caf\xc3\xa9 \xf0\x9f\x98\x80"});
  const auto subject_in = [](const std::string& output) {
    const std::size_t at = output.find("\"subject\":\"");
    return output.substr(at + 11, output.find('"', at + 11) - at - 11);
  };
  EXPECT_EQ(subject_in(lumeno(packet, {"--json"}, true, "C")), "caf\\u00e9 \\ud83d\\ude00");
  EXPECT_EQ(subject_in(lumeno(packet, {"-v", "--json"}, false, "C")), "caf\\u00e9 \\ud83d\\ude00");
  EXPECT_EQ(subject_in(lumeno(packet, {"--raw", "--json"}, true, "C")),
            "caf\xc3\xa9 \xf0\x9f\x98\x80");
  EXPECT_EQ(subject_in(lumeno(packet, {"--json"}, true, "C.UTF-8")),
            "caf\xc3\xa9 \xf0\x9f\x98\x80");
  EXPECT_EQ(subject_in(lumeno(packet, {"--json"}, false, "C")), "caf\xc3\xa9 \xf0\x9f\x98\x80");
}

}  // namespace
