// The two written forms of a finding, the compiler form and the JSON
// object, for findings of the packet header, of a message and of the
// packet's end, in files whose names hold every kind of byte; and the
// quoting of a packet's bytes in a finding's text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check_findings.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

CheckFinding finding_of(std::string_view rule_id, std::uint64_t byte,
                        std::optional<std::uint32_t> message, std::string_view field,
                        std::string_view detail) {
  CheckFindings findings;
  add_finding(findings, byte, message, field, *find_check_rule(rule_id), detail);
  return findings.front();
}

struct FormCase {
  std::string name;
  std::string file;
  CheckFinding finding;
  std::string line;       // the compiler form
  std::string json;       // the JSON object; empty where only its reading back is checked
  std::string json_file;  // the file's name as the JSON string holds it, read back
};

const CheckFinding DATE = finding_of("date-length", 72, 1, "DateTime",
                                     "\"14 Mar 26 21:05:09\" has 18 characters before its NUL");
const CheckFinding ZONES =
    finding_of("zone-twice", 46, 0, "origZone", "origZone is 2 at byte 34 and 3 at byte 46");
const CheckFinding END =
    finding_of("end-marker", 500, std::nullopt, "packet end", "the file ends at byte 500");

const std::string DATE_TEXT =
    "\\\"14 Mar 26 21:05:09\\\" has 18 characters before its NUL; the 20-byte DateTime holds 19 "
    "characters and a NUL";

std::vector<FormCase> cases() {
  return {
      {"AMessage", "in/0000abcd.pkt", DATE,
       "in/0000abcd.pkt:72: message 1: DateTime: \"14 Mar 26 21:05:09\" has 18 characters before "
       "its NUL; the 20-byte DateTime holds 19 characters and a NUL (FTS-0001)\n",
       "{\"record\":\"finding\",\"file\":\"in/0000abcd.pkt\",\"byte\":72,\"message\":1,\"field\":"
       "\"DateTime\",\"rule\":\"date-length\",\"standard\":\"FTS-0001\",\"text\":\"" +
           DATE_TEXT + "\"}\n",
       "in/0000abcd.pkt"},
      {"ThePacketHeader", "x.pkt", ZONES,
       "x.pkt:46: message 0: origZone: origZone is 2 at byte 34 and 3 at byte 46; the zones at "
       "bytes 34 and 36 are those at bytes 46 and 48 where both are given (FSC-0039/FSC-0048)\n",
       "{\"record\":\"finding\",\"file\":\"x.pkt\",\"byte\":46,\"message\":0,\"field\":"
       "\"origZone\","
       "\"rule\":\"zone-twice\",\"standard\":\"FSC-0039/FSC-0048\",\"text\":\"origZone is 2 at "
       "byte 34 and 3 at byte 46; the zones at bytes 34 and 36 are those at bytes 46 and 48 where "
       "both are given\"}\n",
       "x.pkt"},
      {"ThePacketsEnd", "x.pkt", END,
       "x.pkt:500: packet end: the file ends at byte 500; two zero bytes end the packet "
       "(FTS-0001)\n",
       "{\"record\":\"finding\",\"file\":\"x.pkt\",\"byte\":500,\"message\":null,\"field\":"
       "\"packet end\",\"rule\":\"end-marker\",\"standard\":\"FTS-0001\",\"text\":\"the file ends "
       "at byte 500; two zero bytes end the packet\"}\n",
       "x.pkt"},
      {"ANameOfUtf8", "Zo\xC3\xAB \xE6\x97\xA5.pkt", END,
       "Zo\xC3\xAB \xE6\x97\xA5.pkt:500: packet end: the file ends at byte 500; two zero bytes end "
       "the packet (FTS-0001)\n",
       "{\"record\":\"finding\",\"file\":\"Zo\xC3\xAB \xE6\x97\xA5.pkt\",\"byte\":500,\"message\":"
       "null,\"field\":\"packet end\",\"rule\":\"end-marker\",\"standard\":\"FTS-0001\",\"text\":"
       "\"the file ends at byte 500; two zero bytes end the packet\"}\n",
       "Zo\xC3\xAB \xE6\x97\xA5.pkt"},
      // Bytes that are no UTF-8: a lone lead, an overlong form, a surrogate.
      {"ANameOfBytesThatAreNoUtf8", "\xFF\xC0\xAF\xED\xA0\x80.pkt", END,
       "\xFF\xC0\xAF\xED\xA0\x80.pkt:500: packet end: the file ends at byte 500; two zero bytes "
       "end the packet (FTS-0001)\n",
       "{\"record\":\"finding\",\"file\":\"\\\\xFF\\\\xC0\\\\xAF\\\\xED\\\\xA0\\\\x80.pkt\","
       "\"byte\":"
       "500,\"message\":null,\"field\":\"packet end\",\"rule\":\"end-marker\",\"standard\":"
       "\"FTS-0001\",\"text\":\"the file ends at byte 500; two zero bytes end the packet\"}\n",
       "\\xFF\\xC0\\xAF\\xED\\xA0\\x80.pkt"},
      {"ANameWithQuoteAndBackslash", "a\"b\\c.pkt", END,
       "a\"b\\c.pkt:500: packet end: the file ends at byte 500; two zero bytes end the packet "
       "(FTS-0001)\n",
       "{\"record\":\"finding\",\"file\":\"a\\\"b\\\\c.pkt\",\"byte\":500,\"message\":null,"
       "\"field\":\"packet end\",\"rule\":\"end-marker\",\"standard\":\"FTS-0001\",\"text\":\"the "
       "file ends at byte 500; two zero bytes end the packet\"}\n",
       "a\"b\\c.pkt"},
      // Control characters: JSON allows two spellings of each escape, so
      // only the reading back is checked.
      {"ANameWithControlCharacters", "\x1B]0;x\x07\n.pkt", END,
       "\x1B]0;x\x07\n.pkt:500: packet end: the file ends at byte 500; two zero bytes end the "
       "packet (FTS-0001)\n",
       "", "\x1B]0;x\x07\n.pkt"},
  };
}

class FindingForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(FindingForms, AreTheCompilersLine) {
  std::string out;
  append_finding_line(out, GetParam().file, GetParam().finding);
  EXPECT_EQ(out, GetParam().line);
}

TEST_P(FindingForms, AreAJsonObjectOfValidUtf8) {
  const FormCase& c = GetParam();
  std::string out;
  append_finding_json(out, c.file, c.finding);
  if (!c.json.empty()) {
    EXPECT_EQ(out, c.json);
  }
  ASSERT_TRUE(out.ends_with("}\n"));
  // No byte below 0x20 but the newline that ends the object.
  EXPECT_EQ(out.find_first_of(std::string("\x00\x01\x07\x0A\x1B\x1F", 6)), out.size() - 1);
  const nlohmann::json object = nlohmann::json::parse(out);  // throws on invalid UTF-8
  EXPECT_EQ(object.at("record"), "finding");
  EXPECT_EQ(object.at("file"), c.json_file);
  EXPECT_EQ(object.at("byte"), c.finding.byte);
  if (c.finding.message) {
    EXPECT_EQ(object.at("message"), *c.finding.message);
  } else {
    EXPECT_TRUE(object.at("message").is_null());
  }
  EXPECT_EQ(object.at("field"), std::string(c.finding.field));
  EXPECT_EQ(object.at("rule"), std::string(c.finding.rule->id));
  EXPECT_EQ(object.at("standard"), std::string(check_standard_name(c.finding.rule->standard)));
  EXPECT_EQ(object.at("text"), c.finding.text);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FindingForms, ::testing::ValuesIn(cases()), table::CaseName());

struct QuoteCase {
  std::string name;
  std::string bytes;
  std::size_t limit;
  std::string quoted;
};

class QuotedBytes : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedBytes, ArePrintableAsciiAndExact) {
  std::string out;
  append_quoted_bytes(out, GetParam().bytes, GetParam().limit);
  EXPECT_EQ(out, GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfByte, QuotedBytes,
    ::testing::Values(QuoteCase{"Printable", "Hi there", 64, "\"Hi there\""},
                      QuoteCase{"QuoteAndBackslash", "a\"b\\c", 64, "\"a\\\"b\\\\c\""},
                      QuoteCase{"ControlsDelAndHighBytes", std::string("\0\x01\r\x7F\x80\xFF", 6),
                                64, "\"\\x00\\x01\\x0D\\x7F\\x80\\xFF\""},
                      QuoteCase{"CutAtTheLimit", "abcdef", 4, "\"abcd\"..."},
                      QuoteCase{"JustAtTheLimit", "abcd", 4, "\"abcd\""},
                      QuoteCase{"Empty", "", 64, "\"\""}),
    table::CaseName());

// Every rule's id is a short word of small letters and hyphens, unique; its
// standard has a name; what it asks is a phrase of printable ASCII.
TEST(CheckRules, HaveStableIdsAndPrintableTexts) {
  std::set<std::string_view> ids;
  for (const CheckRule& rule : check_rules()) {
    SCOPED_TRACE(rule.id);
    EXPECT_TRUE(ids.insert(rule.id).second);
    EXPECT_EQ(rule.id.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos);
    EXPECT_EQ(find_check_rule(rule.id), &rule);
    EXPECT_FALSE(check_standard_name(rule.standard).empty());
    EXPECT_FALSE(rule.asks.empty());
    for (const char c : rule.asks) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
  }
  EXPECT_EQ(find_check_rule("no-such-rule"), nullptr);
}

}  // namespace
