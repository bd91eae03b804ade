// lumeno --json: the JSON lines of small packets of both formats, parsed
// back and checked field by field; the exit statuses and standard error of
// the listing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using Json = nlohmann::json;
using table::PrintTo;

const std::string LUMENO = LUMENO_PATH;

Json address(int zone, int net, int node, int point, const std::string& domain) {
  return Json{{"zone", zone}, {"net", net}, {"node", node}, {"point", point}, {"domain", domain}};
}

// Every line of the output parsed; a line that is no JSON fails the test.
std::vector<Json> parsed_lines(const std::string& output) {
  std::vector<Json> objects;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    objects.push_back(Json::parse(line, nullptr, false));
    EXPECT_FALSE(objects.back().is_discarded()) << line;
  }
  EXPECT_TRUE(output.empty() || output.back() == '\n');
  return objects;
}

struct JsonCase {
  const char* name;
  std::string packet;
  int exit_status;
  // The objects expected, each of them whole.
  std::vector<Json> objects;
};

const type3::Header TYPE3_HEADER{.from = "Sysop@testnet#2:250/1",
                                 .to = "testnet#2:250/20",
                                 .creator = "Test 1.0",
                                 .password = "SECRET",
                                 .extensions = {"PKTVERSION 3"}};

Json type3_packet_object() {
  return {{"record", "packet"},
          {"name", "p"},
          {"from", "Sysop@testnet#2:250/1"},
          {"from_address", address(2, 250, 1, 0, "testnet")},
          {"to", "testnet#2:250/20"},
          {"to_address", address(2, 250, 20, 0, "testnet")},
          {"area", nullptr},
          {"creator", "Test 1.0"},
          {"password", true},
          {"lines", Json::array({Json::array({"PKTVERSION", "3"})})},
          {"charset", nullptr},
          {"iconv_charset", nullptr},
          {"undecodable_bytes", 0}};
}

// The message object of type3::Message's defaults, to be changed by a case.
Json type3_message_object(int number) {
  return {{"record", "message"},
          {"number", number},
          {"from", "Alice@testnet#2:250/10"},
          {"from_name", "Alice"},
          {"from_address", address(2, 250, 10, 0, "testnet")},
          {"to", "Bob@testnet#2:250/20"},
          {"to_name", "Bob"},
          {"to_address", address(2, 250, 20, 0, "testnet")},
          {"record_origin", nullptr},
          {"record_destination", nullptr},
          {"date", "19900105083000"},
          {"date_iso", "1990-01-05T08:30:00"},
          {"subject", "Hello"},
          {"attribute", 0},
          {"attributes", Json::array()},
          {"area", nullptr},
          {"id", "1"},
          {"ref", nullptr},
          {"lines", Json::array()},
          {"charset", nullptr},
          {"iconv_charset", nullptr},
          {"text", "Hi\r"},
          {"undecodable_bytes", 0}};
}

Json end_object(int messages, int status) {
  return {{"record", "end"}, {"messages", messages}, {"status", status}};
}

// A text of 70 lines of 63 characters: more than one chunk of 4096 bytes.
std::string long_text() {
  std::string text;
  for (int i = 0; i < 70; ++i) text += std::string(63, static_cast<char>('a' + i % 26)) + "\r";
  return text;
}

JsonCase netmail_and_conference_mail() {
  Json conference = type3_message_object(2);
  conference["from"] = "Carol@testnet#2:250/11.3";
  conference["from_name"] = "Carol";
  conference["from_address"] = address(2, 250, 11, 3, "testnet");
  conference["to"] = nullptr;
  conference["to_name"] = nullptr;
  conference["to_address"] = nullptr;
  conference["area"] = "TESTAREA";
  conference["ref"] = "testnet#2:250/10 1";
  conference["date"] = "20261399000000";
  conference["date_iso"] = "2027-04-09T00:00:00";
  conference["text"] = long_text();
  return {"Type3NetmailAndConferenceMail",
          type3::header(TYPE3_HEADER) + type3::message({}) +
              type3::message({.from = "Carol@testnet#2:250/11.3",
                              .to = "",
                              .date = "20261399000000",
                              .area = "TESTAREA",
                              .ref = "testnet#2:250/10 1",
                              .text = long_text()}),
          9,
          {type3_packet_object(), type3_message_object(1), conference, end_object(2, 9)}};
}

JsonCase charsets_and_controls() {
  // CP866 "Привет" in its CHRS line's character set; a CP437 box corner and
  // UTF-8 "é" without one; a byte that UTF-8 cannot decode under CHRS UTF-8.
  Json cp866 = type3_message_object(1);
  cp866["subject"] = "Привет";
  cp866["lines"] = Json::array({Json::array({"CHRS", "CP866 2"})});
  cp866["charset"] = "CP866";
  cp866["iconv_charset"] = "CP866";
  cp866["text"] = "Д\x1b[2J\x01\r";
  Json mixed = type3_message_object(2);
  mixed["subject"] = "┌ é";
  mixed["text"] = "caf\xc3\xa9 ╔\r";
  Json broken = type3_message_object(3);
  broken["lines"] = Json::array({Json::array({"CHRS", "UTF-8 4"})});
  broken["charset"] = "UTF-8";
  broken["iconv_charset"] = "UTF-8";
  broken["text"] = "a\\xFFb\r";
  // The text's bytes, "a\xFFb\r", beside it.
  broken["text_base64"] = "Yf9iDQ==";
  broken["undecodable_bytes"] = 1;
  Json unknown = type3_message_object(4);
  unknown["lines"] = Json::array({Json::array({"CHRS", "NOSUCHSET 2"})});
  unknown["charset"] = "NOSUCHSET";
  // An identifier that iconv does not know: "€" in UTF-8 stays, 0xC9 is
  // read as CP437.
  unknown["text"] = "€╔\r";
  // The end of the first chunk of 4096 bytes cuts "é" of a UTF-8 text.
  Json cut = type3_message_object(5);
  cut["text"] = std::string(4095, 'a') + "é\r";
  return {"Charsets",
          type3::header(TYPE3_HEADER) +
              type3::message({.subject = "\x8f\xe0\xa8\xa2\xa5\xe2",
                              .extensions = {"CHRS CP866 2"},
                              .text = "\x84\x1b[2J\x01\r"}) +
              type3::message({.subject = "\xda \xc3\xa9", .text = "caf\xc3\xa9 \xc9\r"}) +
              type3::message({.extensions = {"CHRS UTF-8 4"},
                              .text = "a\xff"
                                      "b\r"}) +
              type3::message({.extensions = {"CHRS NOSUCHSET 2"}, .text = "\xe2\x82\xac\xc9\r"}) +
              type3::message({.text = std::string(4095, 'a') + "\xc3\xa9\r"}),
          9,
          {type3_packet_object(), cp866, mixed, broken, unknown, cut, end_object(5, 9)}};
}

JsonCase type2_packet() {
  const std::string header =
      type2::fsc0045_header({2, 250, 10, 3, "testnet"}, {2, 250, 20, 0, "testnet"}, "SECRET");
  const type2::Message netmail{250,
                               10,
                               250,
                               20,
                               "05 Jan 90  08:30:15",
                               "Bob",
                               "Alice@Home",
                               "Hello",
                               "\x01INTL 1:250/20 2:250/10\r\x01TOPT 7\r"
                               "\x01MSGID: testnet#2:250/10.3 0001abcd\r\x01"
                               "FLAGS:DIR\rHi Bob\r",
                               1 | 256};
  const type2::Message echo{250,
                            10,
                            250,
                            20,
                            "garbage",
                            "All",
                            "Carol",
                            "Echo",
                            "AREA:TESTECHO\r\x01"
                            "MSGID: 2:250/11 5f00aa02\rText\r",
                            0};
  Json packet{{"record", "packet"},
              {"name", "p"},
              {"from", "testnet#2:250/10.3"},
              {"from_address", address(2, 250, 10, 3, "testnet")},
              {"to", "testnet#2:250/20"},
              {"to_address", address(2, 250, 20, 0, "testnet")},
              {"area", nullptr},
              {"creator", "FSC-0045 header, product code 0x00"},
              {"password", true},
              {"lines", Json::array({Json::array({"Type", "2.2"})})},
              {"charset", nullptr},
              {"iconv_charset", nullptr},
              {"undecodable_bytes", 0}};
  Json first{{"record", "message"},
             {"number", 1},
             {"from", "Alice@Home@testnet#2:250/10"},
             {"from_name", "Alice@Home"},
             {"from_address", address(2, 250, 10, 0, "testnet")},
             {"to", "Bob@testnet#1:250/20.7"},
             {"to_name", "Bob"},
             {"to_address", address(1, 250, 20, 7, "testnet")},
             {"record_origin", address(2, 250, 10, 0, "testnet")},
             {"record_destination", address(1, 250, 20, 7, "testnet")},
             {"date", "05 Jan 90  08:30:15"},
             {"date_iso", "1990-01-05T08:30:15"},
             {"subject", "Hello"},
             {"attribute", 257},
             {"attributes", Json::array({"Private", "Local"})},
             {"area", nullptr},
             {"id", "testnet#2:250/10.3 0001abcd"},
             {"ref", nullptr},
             {"lines", Json::array({Json::array({"INTL", "1:250/20 2:250/10"}),
                                    Json::array({"TOPT", "7"}), Json::array({"FLAGS", "DIR"})})},
             {"charset", nullptr},
             {"iconv_charset", nullptr},
             {"text", "Hi Bob\r"},
             {"undecodable_bytes", 0}};
  Json second = first;
  second["number"] = 2;
  second["from"] = "Carol@testnet#2:250/11";
  second["from_name"] = "Carol";
  second["from_address"] = address(2, 250, 11, 0, "testnet");
  // Conference mail names no addressee's address: its record's
  // destination is the next node on its way, given as such.
  second["to"] = "All";
  second["to_name"] = "All";
  second["to_address"] = nullptr;
  second["record_origin"] = address(2, 250, 10, 3, "testnet");
  second["record_destination"] = address(2, 250, 20, 0, "testnet");
  second["date"] = "garbage";
  second["date_iso"] = nullptr;
  second["subject"] = "Echo";
  second["attribute"] = 0;
  second["attributes"] = Json::array();
  second["area"] = "TESTECHO";
  second["id"] = "2:250/11 5f00aa02";
  second["lines"] = Json::array();
  second["text"] = "Text\r";
  return {"Type2Packet",
          header + type2::packed(netmail) + type2::packed(echo) + type2::END_MARKER,
          9,
          {packet, first, second, end_object(2, 9)}};
}

JsonCase damaged_packet() {
  // A packet header without its Creator: no header object, the status 4.
  return {
      "DamagedPacketHeader", lines("3ASCII", "a@b#1:2/3", "b#1:2/4", ""), 4, {end_object(0, 4)}};
}

class JsonLinesOutput : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonLinesOutput, ParsesBackFieldByField) {
  const JsonCase& c = GetParam();
  TempDir dir;
  dir.write("p", c.packet);
  RunOptions options;
  options.directory = dir.path();
  // The options in front of the packet's name or behind it.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-q", "--json", "p"}, {"p", "--json", "-q"}}) {
    SCOPED_TRACE(arguments.front());
    const ProgramRun run = run_program(LUMENO, arguments, options);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.errors;
    const std::vector<Json> objects = parsed_lines(run.output);
    ASSERT_EQ(objects.size(), c.objects.size()) << run.output;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      SCOPED_TRACE("object " + std::to_string(i));
      ASSERT_TRUE(objects[i].is_object());
      EXPECT_EQ(objects[i].size(), c.objects[i].size()) << objects[i].dump();
      for (const auto& [key, value] : c.objects[i].items())
        EXPECT_EQ(objects[i].value(key, Json("(missing)")), value) << key;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Packets, JsonLinesOutput,
                         ::testing::Values(netmail_and_conference_mail(), charsets_and_controls(),
                                           type2_packet(), damaged_packet()),
                         table::CaseName());

// Control characters are escaped as JSON asks, DEL too, and each object
// is one line; the keys stand in the order that the manual gives.
TEST(JsonLines, EscapesControlCharactersOnOneLine) {
  TempDir dir;
  dir.write("p", type3::header({}) + type3::message({.text = "a\"\\\x1b\x7f\tb\r"}));
  RunOptions options;
  options.directory = dir.path();
  const ProgramRun run = run_program(LUMENO, {"--json", "p"}, options);
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_NE(run.output.find(R"("text":"a\"\\\u001b\u007f\tb\r","undecodable_bytes":0})"
                            "\n{\"record\":\"end\",\"messages\":1,\"status\":9}\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.rfind("{\"record\":\"packet\",\"name\":\"p\",\"from\":", 0), 0U);
  // -v and --raw change nothing of them.
  for (const char* form : {"-v", "--raw"})
    EXPECT_EQ(run_program(LUMENO, {form, "--json", "p"}, options).output, run.output) << form;
  EXPECT_NE(run.output.find("\n{\"record\":\"message\",\"number\":1,\"from\":"), std::string::npos);
}

// Each character to escape, at every offset in a word of 8 bytes, and
// UTF-8 behind ASCII, is read back as it stands.
TEST(JsonLines, ReadsBackEveryCharacterToEscapeAtEveryOffset) {
  std::string text;
  for (int c = 1; c < 0x80; ++c) {
    if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) continue;
    for (int offset = 0; offset < 9; ++offset)
      text += std::string(static_cast<std::size_t>(offset), 'x') + static_cast<char>(c);
  }
  text += "caf\xc3\xa9 \xe2\x82\xac\"\r";
  TempDir dir;
  dir.write("p", type3::header({}) + type3::message({.text = text}));
  RunOptions options;
  options.directory = dir.path();
  const ProgramRun run = run_program(LUMENO, {"--json", "p"}, options);
  EXPECT_EQ(run.exit_status, 9);
  const std::vector<Json> objects = parsed_lines(run.output);
  ASSERT_EQ(objects.size(), 3U);
  EXPECT_EQ(objects[1]["text"], text);
}

// Diagnostics stay on standard error, the status is the listing's, and
// standard output holds JSON lines only.
TEST(JsonLines, DiagnosticsStayOnStandardError) {
  TempDir dir;
  dir.write("p", type3::header({}) + type3::message({}) + type3::message({.date = ""}) +
                     type3::message({.subject = "Third"}));
  RunOptions options;
  options.directory = dir.path();
  const ProgramRun run = run_program(LUMENO, {"--json", "p"}, options);
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.errors,
            "lumeno: p: message 2 at byte 132: damaged header skipped: its Date line is empty\n");
  const std::vector<Json> objects = parsed_lines(run.output);
  ASSERT_EQ(objects.size(), 4U);
  EXPECT_EQ(objects[2]["subject"], "Third");
  EXPECT_EQ(objects[2]["number"], 2);
  EXPECT_EQ(objects[3], end_object(2, 9));
  const ProgramRun missing = run_program(LUMENO, {"--json", "no-such-packet"}, options);
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_EQ(parsed_lines(missing.output), std::vector<Json>{end_object(0, 2)});
  EXPECT_EQ(missing.errors, "lumeno: no-such-packet: No such file or directory\n");
}

}  // namespace
