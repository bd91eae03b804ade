// The converter tarvik, run as a program: whole type 2 output files and
// whole standard output compared with bytes laid out by hand.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "help_texts.h"
#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;

// --- expected type 2 output ---------------------------------------------

const type2::End NODE_1{2, 250, 1, 0, "testnet"};
const type2::End NODE_10{2, 250, 10, 0, "testnet"};
const type2::End NODE_20{2, 250, 20, 0, "testnet"};
const std::string DATE_19900105_0830 = "Fri  5 Jan 90 08:30";

// The record of a message from 250/10 to 250/20 with the default names.
type2::Record alice_to_bob() {
  return {10, 20, 250, 250, 0, DATE_19900105_0830, "Bob", "Alice", "Hello"};
}

// The INTL line of netmail to 2:250/20 from 2:250/10 or 2:250/1.
const std::string INTL_10_TO_20 = "\x01INTL 2:250/20 2:250/10\r";
const std::string INTL_1_TO_20 = "\x01INTL 2:250/20 2:250/1\r";

std::string text_of(std::size_t size) {
  // Every byte but NUL, those from 0x80 on included.
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(i % 255 + 1);
  return text;
}

#define EXPECT_BYTES(actual, expected)                                         \
  EXPECT_TRUE((actual) == (expected))                                          \
      << "actual " << (actual).size() << " bytes:\n"                           \
      << hex_dump(actual) << "\nexpected " << (expected).size() << " bytes:\n" \
      << hex_dump(expected)

class Converter : public ::testing::Test {
 protected:
  // Converts `packet` with tarvik into out.pkt; the run, the output in out_.
  ProgramRun convert(const std::string& packet, const std::string& address = "testnet#2:250/20",
                     const RunOptions& options = {}) {
    const std::string input = dir_.write("in.3kt", packet);
    ProgramRun run = run_program(TARVIK, {input, output_path(), address}, options);
    out_ = read_file(output_path());
    return run;
  }
  std::string input_path() const { return dir_.path() + "/in.3kt"; }
  std::string output_path() const { return dir_.path() + "/out.pkt"; }
  std::string banner_line() const { return tarvik_banner(input_path(), output_path()); }
  bool output_exists() const { return std::filesystem::exists(output_path()); }

  TempDir dir_;
  std::string out_;
};

// --- the packet header ---------------------------------------------------

TEST_F(Converter, PacketWithoutMessagesIsTheHeaderAndThreeZeroBytes) {
  const ProgramRun run =
      convert(type3::header({.from = "Sysop@testnet#2:250/10.3", .to = "", .area = "TESTAREA"}),
              "testnet#2:250/1");
  const std::string expected(
      "\x0A\x00\x01\x00\x03\x00\x00\x00"          // 0: nodes 10 and 1, points 3 and 0
      "\x00\x00\x00\x00\x00\x00\x00\x00"          // 8: reserved
      "\x02\x00\x02\x00\xFA\x00\xFA\x00\x00\x00"  // 16: version 2.2, nets 250, product
      "\x00\x00\x00\x00\x00\x00\x00\x00"          // 26: no password
      "\x02\x00\x02\x00"                          // 34: zones
      "testnet\x00"                               // 38: origin domain
      "testnet\x00"                               // 46: destination domain
      "\x00\x00\x00\x00"                          // 54: product data
      "\x00\x00\x00",                             // end marker and its surplus byte
      61);
  EXPECT_BYTES(out_, expected);
  EXPECT_EQ(run.output, banner_line() + tarvik_count_line(0));
  EXPECT_EQ(run.exit_status, 9);
}

struct HeaderCase {
  const char* name;
  std::string from, to, area, password, address;
  std::string expected_header;
};

class PacketHeaderFields : public Converter, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(PacketHeaderFields, AreWrittenAtTheirOffsets) {
  const HeaderCase& c = GetParam();
  const ProgramRun run =
      convert(type3::header({.from = c.from, .to = c.to, .password = c.password, .area = c.area}),
              c.address);
  EXPECT_BYTES(out_, c.expected_header + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.exit_status, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, PacketHeaderFields,
    ::testing::Values(
        // A To line names the destination; the command line then has no say.
        HeaderCase{"DestinationFromToLine", "Sysop@testnet#2:250/10", "testnet#1:2/3", "", "",
                   "testnet#2:250/1", type2::fsc0045_header(NODE_10, {1, 2, 3, 0, "testnet"})},
        HeaderCase{"DestinationFromCommandLine", "Sysop@testnet#2:250/10.3", "", "AREA", "",
                   "othernet#3:40/5.6",
                   type2::fsc0045_header({2, 250, 10, 3, "testnet"}, {3, 40, 5, 6, "othernet"})},
        HeaderCase{"LongPasswordIsCutWithoutTerminator", "Sysop@testnet#2:250/10",
                   "testnet#2:250/20", "", "ABCDEFGHIJ", "testnet#2:250/20",
                   type2::fsc0045_header(NODE_10, NODE_20, "ABCDEFGH")},
        HeaderCase{"ShortPasswordIsPadded", "Sysop@testnet#2:250/10", "testnet#2:250/20", "", "abc",
                   "testnet#2:250/20", type2::fsc0045_header(NODE_10, NODE_20, "abc")},
        HeaderCase{"EightCharacterDomainsFillTheirFields", "Sysop@abcdefgh#2:250/10",
                   "other#65535:65535/65535.65535", "", "", "testnet#2:250/20",
                   type2::fsc0045_header({2, 250, 10, 0, "abcdefgh"},
                                         {65535, 65535, 65535, 65535, "other"})},
        HeaderCase{"DottedDomainKeepsItsFirstLabelAndCase", "Sysop@Test.Net#2:250/10",
                   "testnet#2:250/20", "", "", "testnet#2:250/20",
                   type2::fsc0045_header({2, 250, 10, 0, "Test"}, NODE_20)}),
    table::CaseName());

TEST_F(Converter, ExistingLongerOutputIsReplaced) {
  dir_.write("out.pkt", std::string(500, 'x'));
  convert(type3::header({.from = "Sysop@testnet#2:250/10", .to = "testnet#2:250/20"}));
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_10, NODE_20) + type2::TEXT_END_AND_MARKER);
}

// A packet header that is not accepted, for whatever reason, its addresses
// included, gives no type 2 header: an old output is left as it was, and
// none is made where there was none, since an empty file would be no
// packet. The report's error number is 0: no system call failed.
struct RefusedHeaderCase {
  const char* name;
  std::string packet;
  std::string printed;  // by the header hook, between banner and count line
  std::string errors;
};

class RefusedHeaders : public Converter, public ::testing::WithParamInterface<RefusedHeaderCase> {};

TEST_P(RefusedHeaders, LeaveTheOldOutputAsItWas) {
  const RefusedHeaderCase& c = GetParam();
  for (const bool old_output : {false, true}) {
    SCOPED_TRACE(old_output ? "an old output" : "no old output");
    std::filesystem::remove(output_path());
    if (old_output) dir_.write("out.pkt", "old bytes");
    const ProgramRun run = convert(c.packet + type3::message({}));
    if (old_output)
      EXPECT_EQ(out_, "old bytes");
    else
      EXPECT_FALSE(output_exists());
    EXPECT_EQ(run.output, banner_line() + c.printed + tarvik_count_line(0) +
                              error_report("Bad pkt header", "0"));
    EXPECT_EQ(run.errors, "tarvik: " + input_path() + ": bad packet header: " + c.errors + "\n");
    EXPECT_EQ(run.exit_status, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Converter, RefusedHeaders,
    ::testing::Values(
        RefusedHeaderCase{"FromNotAnAddress",
                          type3::header({.from = "Sysop@garbage", .to = "testnet#2:250/20"}), "",
                          "its From line is not an address"},
        RefusedHeaderCase{"FromInNeitherForm",
                          type3::header({.from = "Sysop@0:250/10", .to = "testnet#2:250/20"}), "",
                          "its From line is not an address"},
        RefusedHeaderCase{"ToNotAnAddress",
                          type3::header({.from = "Sysop@testnet#2:250/10", .to = "testnet:250/20"}),
                          "\nTo: field grunged; bad packet\n", "its To line is not an address"},
        RefusedHeaderCase{"EmptyCreator", type3::header({.creator = ""}), "",
                          "its Creator line is empty"},
        RefusedHeaderCase{"NeitherToNorArea", type3::header({.to = ""}), "",
                          "its To line and its Area line are both empty"}),
    table::CaseName());

// A message refused for want of a To line and an area stops the run; no
// system call failed, so the report's error number is 0, even where an
// earlier call of the run left another behind (the old output's delete).
TEST_F(Converter, RefusedMessageReportsNoErrorNumber) {
  const ProgramRun run =
      convert(type3::header({.from = "Sysop@testnet#2:250/10", .to = "testnet#2:250/20"}) +
              type3::message({.to = ""}));
  EXPECT_EQ(run.output, banner_line() + tarvik_count_line(1) + error_report("Bad pkt header", "0"));
  EXPECT_EQ(run.exit_status, 4);
}

// --- messages ------------------------------------------------------------

TEST_F(Converter, NetmailMessage) {
  type3::Message m;
  m.from = "Alice Smith@testnet#2:250/10";
  m.subject = "Hello";
  m.id = " 0001abcd";
  m.extensions = {"PRIV", "FLAGS DIR"};
  m.text = "Hi Bob\r";
  const ProgramRun run =
      convert(type3::header({.from = "Sysop@testnet#2:250/10", .to = "testnet#2:250/20"}) +
              type3::message(m));
  const std::string message(
      "\x02\x00\x0A\x00\x14\x00\xFA\x00\xFA\x00"  // type 2, nodes 10 and 20, nets 250
      "\x01\x00\x00\x00"                          // private, no cost
      "Fri  5 Jan 90 08:30\x00"                   // date_time
      "Bob\x00"
      "Alice Smith\x00"
      "Hello\x00"  // to, from, subject
      "\x01MSGID: testnet#2:250/10 0001abcd\r"
      "\x01INTL 2:250/20 2:250/10\r"
      "\x01PRIV\r"
      "\x01"
      "FLAGS:DIR\r"
      "Hi Bob\r"
      "\x00\x00\x00",
      56 + 34 + 24 + 6 + 11 + 7 + 3);
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_10, NODE_20) + message);
  EXPECT_EQ(run.output, banner_line() + "1\r" + tarvik_count_line(1));
  EXPECT_EQ(run.exit_status, 9);
}

struct MessageCase {
  const char* name;
  std::string packet;  // the type 3 packet header
  type3::Message message;
  std::string expected;  // the message's bytes behind the packet header
};

const std::string NETMAIL_PACKET =
    type3::header({.from = "Sysop@testnet#2:250/1", .to = "testnet#2:250/20"});
const std::string CONFERENCE_PACKET =
    type3::header({.from = "Sysop@testnet#2:250/1", .to = "testnet#2:250/20", .area = "TESTAREA"});

type3::Message with(void (*change)(type3::Message&)) {
  type3::Message m;
  change(m);
  return m;
}

type2::Record fields_with(void (*change)(type2::Record&)) {
  type2::Record f = alice_to_bob();
  change(f);
  return f;
}

class MessageRecords : public Converter, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageRecords, AreWrittenWhole) {
  const MessageCase& c = GetParam();
  const ProgramRun run = convert(c.packet + type3::message(c.message));
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_1, NODE_20) + c.expected);
  EXPECT_EQ(run.exit_status, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, MessageRecords,
    ::testing::Values(
        MessageCase{"IdWithoutLeadingBlank", NETMAIL_PACKET,
                    with([](type3::Message& m) { m.id = "0001abcd"; }),
                    type2::record(alice_to_bob()) + "\x01MSGID: 0001abcd\r" + INTL_10_TO_20 +
                        "Hi\r" + type2::TEXT_END_AND_MARKER},
        // The From text is an address alone: all of it names the origin, and
        // the sender gets the default name.
        MessageCase{"IdWithLeadingBlankAndFromWithoutName", NETMAIL_PACKET,
                    with([](type3::Message& m) {
                      m.from = "testnet#2:250/10";
                      m.id = " 0001abcd";
                    }),
                    type2::record(fields_with([](type2::Record& f) { f.from_user = "Sysop"; })) +
                        "\x01MSGID: testnet#2:250/10 0001abcd\r" + INTL_10_TO_20 + "Hi\r" +
                        type2::TEXT_END_AND_MARKER},
        MessageCase{"ReplyLineBetweenIdAndControlLines", NETMAIL_PACKET,
                    with([](type3::Message& m) {
                      m.ref = "testnet#2:250/20 77";
                      m.extensions = {"FLAGS DIR"};
                    }),
                    type2::record(alice_to_bob()) +
                        "\x01MSGID: 1\r\x01REPLY: testnet#2:250/20 77\r" + INTL_10_TO_20 +
                        "\x01"
                        "FLAGS:DIR\rHi\r" +
                        type2::TEXT_END_AND_MARKER},
        MessageCase{"PrivInLowerCaseMakesThePrivateBit", NETMAIL_PACKET,
                    with([](type3::Message& m) {
                      m.extensions = {"FLAGS DIR", "priv"};
                    }),
                    type2::record(fields_with([](type2::Record& f) { f.attribute = 1; })) +
                        "\x01MSGID: 1\r" + INTL_10_TO_20 +
                        "\x01"
                        "FLAGS:DIR\r\x01priv\rHi\r" +
                        type2::TEXT_END_AND_MARKER},
        MessageCase{"PrivateIsNotPriv", NETMAIL_PACKET, with([](type3::Message& m) {
                      m.extensions = {"PRIVATE", "X PRIV"};
                    }),
                    type2::record(alice_to_bob()) + "\x01MSGID: 1\r" + INTL_10_TO_20 +
                        "\x01PRIVATE\r\x01X:PRIV\rHi\r" + type2::TEXT_END_AND_MARKER},
        // An origin that does not parse is the packet's; the name still
        // comes from the text before the "@".
        MessageCase{"UnreadableOriginIsThePacketOrigin", NETMAIL_PACKET,
                    with([](type3::Message& m) { m.from = "Alice@nowhere"; }),
                    type2::record(fields_with([](type2::Record& f) { f.orig_node = 1; })) +
                        "\x01MSGID: 1\r" + INTL_1_TO_20 + "Hi\r" + type2::TEXT_END_AND_MARKER},
        MessageCase{"UnreadableDestinationIsThePacketDestination", NETMAIL_PACKET,
                    with([](type3::Message& m) { m.to = "Bob@testnet:250/30"; }),
                    type2::record(alice_to_bob()) + "\x01MSGID: 1\r" + INTL_10_TO_20 + "Hi\r" +
                        type2::TEXT_END_AND_MARKER},
        MessageCase{"NamesAndSubjectAreCut", NETMAIL_PACKET, with([](type3::Message& m) {
                      m.to = std::string(40, 'B') + "@testnet#2:250/20";
                      m.from = std::string(36, 'A') + "@testnet#2:250/10";
                      m.subject = std::string(80, 'S');
                    }),
                    type2::record(fields_with([](type2::Record& f) {
                      f.to_user = std::string(35, 'B');
                      f.from_user = std::string(35, 'A');
                      f.subject = std::string(71, 'S');
                    })) +
                        "\x01MSGID: 1\r" + INTL_10_TO_20 + "Hi\r" + type2::TEXT_END_AND_MARKER},
        MessageCase{"NamesBeginningWithAtAreDefaults", NETMAIL_PACKET, with([](type3::Message& m) {
                      m.to = "@testnet#2:250/20";
                      m.from = "@testnet#2:250/10";
                      m.subject = "";
                    }),
                    type2::record(fields_with([](type2::Record& f) {
                      f.to_user = "All";
                      f.from_user = "Sysop";
                      f.subject = "";
                    })) +
                        "\x01MSGID: 1\r" + INTL_10_TO_20 + "Hi\r" + type2::TEXT_END_AND_MARKER},
        MessageCase{"BytesFrom0x80AreKept", NETMAIL_PACKET, with([](type3::Message& m) {
                      m.from = "J\xF6rg@testnet#2:250/10";
                      m.subject = "\xE9t\xE9";
                      m.text = "gr\xFC\xDF\r\x8D\xFF";
                    }),
                    type2::record(fields_with([](type2::Record& f) {
                      f.from_user = "J\xF6rg";
                      f.subject = "\xE9t\xE9";
                    })) +
                        "\x01MSGID: 1\r" + INTL_10_TO_20 + "gr\xFC\xDF\r\x8D\xFF" +
                        type2::TEXT_END_AND_MARKER},
        MessageCase{"EmptyText", NETMAIL_PACKET, with([](type3::Message& m) { m.text = ""; }),
                    type2::record(alice_to_bob()) + "\x01MSGID: 1\r" + INTL_10_TO_20 +
                        type2::TEXT_END_AND_MARKER},
        // The date that cannot be shown as a type 2 date still fills its
        // 20 bytes: 19 blanks and the NUL.
        MessageCase{"DateBeforeTheTimeRange", NETMAIL_PACKET,
                    with([](type3::Message& m) { m.date = "abc"; }),
                    type2::record(fields_with([](type2::Record& f) {
                      f.date_time = std::string(19, ' ');
                    })) +
                        "\x01MSGID: 1\r" + INTL_10_TO_20 + "Hi\r" + type2::TEXT_END_AND_MARKER},
        // Conference mail: the packet's area wins and stands first; the
        // SEEN-BY line closes the text.
        MessageCase{"PacketAreaWinsOverMessageArea", CONFERENCE_PACKET, with([](type3::Message& m) {
                      m.area = "OTHER";
                      m.ref = "7";
                    }),
                    type2::record(alice_to_bob()) +
                        "AREA: TESTAREA\r\x01MSGID: 1\r\x01REPLY: 7\rHi\r"
                        "\rSEEN-BY: 250/10 250/1 250/20\r" +
                        type2::TEXT_END_AND_MARKER},
        MessageCase{"MessageAreaInPacketWithoutOne", NETMAIL_PACKET, with([](type3::Message& m) {
                      m.area = "OTHER";
                      m.to = "";
                    }),
                    type2::record(fields_with([](type2::Record& f) { f.to_user = "All"; })) +
                        "AREA: OTHER\r\x01MSGID: 1\rHi\r\rSEEN-BY: 250/10 250/1 250/20\r" +
                        type2::TEXT_END_AND_MARKER}),
    table::CaseName());

// --- SEEN-BY lines ---------------------------------------------------------

struct SeenByCase {
  const char* name;
  std::string packet_from, packet_to, address;
  std::string from, to, text;
  type2::End header_origin, header_destination;
  type2::Record fields;
  std::string text_and_line;  // the text as written, then the SEEN-BY line
};

class SeenByLines : public Converter, public ::testing::WithParamInterface<SeenByCase> {};

TEST_P(SeenByLines, CloseTheTextOfConferenceMail) {
  const SeenByCase& c = GetParam();
  type3::Message m;
  m.from = c.from;
  m.to = c.to;
  m.text = c.text;
  const ProgramRun run =
      convert(type3::header({.from = c.packet_from, .to = c.packet_to, .area = "TESTAREA"}) +
                  type3::message(m),
              c.address);
  EXPECT_BYTES(out_, type2::fsc0045_header(c.header_origin, c.header_destination) +
                         type2::record(c.fields) + "AREA: TESTAREA\r\x01MSGID: 1\r" +
                         c.text_and_line + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.exit_status, 9);
}

const std::string P1 = "Sysop@testnet#2:250/1";
const std::string P20 = "testnet#2:250/20";
const std::string ALICE = "Alice@testnet#2:250/10";

type2::Record to_all(std::uint16_t orig_node, std::uint16_t dest_node) {
  return {orig_node, dest_node, 250, 250, 0, DATE_19900105_0830, "All", "Alice", "Hello"};
}

INSTANTIATE_TEST_SUITE_P(
    Converter, SeenByLines,
    ::testing::Values(
        // The command-line address equals the packet's destination: left out.
        SeenByCase{"OriginsThenDestinations", P1, P20, P20, ALICE, "", "Hello", NODE_1, NODE_20,
                   to_all(10, 20), "Hello\rSEEN-BY: 250/10 250/1 250/20\r"},
        SeenByCase{"TextEndingWithCr", P1, P20, P20, ALICE, "", "Hello\r", NODE_1, NODE_20,
                   to_all(10, 20), "Hello\r\rSEEN-BY: 250/10 250/1 250/20\r"},
        SeenByCase{"EmptyText", P1, P20, P20, ALICE, "", "", NODE_1, NODE_20, to_all(10, 20),
                   "\rSEEN-BY: 250/10 250/1 250/20\r"},
        SeenByCase{"MessageOriginEqualToPacketOrigin", P1, P20, P20, "Alice@testnet#2:250/1", "",
                   "Hello", NODE_1, NODE_20, to_all(1, 20), "Hello\rSEEN-BY: 250/1 250/20\r"},
        SeenByCase{"CommandLineAddressOfItsOwn", P1, P20, "testnet#2:250/30", ALICE, "", "Hello",
                   NODE_1, NODE_20, to_all(10, 20), "Hello\rSEEN-BY: 250/10 250/1 250/20 250/30\r"},
        SeenByCase{"MessageDestinationEqualToPacketDestination", P1, P20, P20, ALICE,
                   "testnet#2:250/20", "Hello", NODE_1, NODE_20, to_all(10, 20),
                   "Hello\rSEEN-BY: 250/10 250/1 250/20\r"},
        SeenByCase{"ThreeDestinations", P1, P20, "testnet#2:250/30", ALICE, "testnet#2:250/40",
                   "Hello", NODE_1, NODE_20, to_all(10, 40),
                   "Hello\rSEEN-BY: 250/10 250/1 250/40 250/20 250/30\r"},
        SeenByCase{"ZoneAndPointAreNotCompared",
                   "Sysop@testnet#2:250/10.3",
                   P20,
                   P20,
                   "Alice@testnet#1:250/10",
                   "",
                   "Hello",
                   {2, 250, 10, 3, "testnet"},
                   NODE_20,
                   to_all(10, 20),
                   "Hello\rSEEN-BY: 250/10 250/20\r"},
        SeenByCase{"SamePairInBothGroups",
                   P1,
                   P20,
                   P20,
                   ALICE,
                   "Bob@testnet#2:250/10",
                   "Hello",
                   NODE_1,
                   NODE_20,
                   {10, 10, 250, 250, 0, DATE_19900105_0830, "Bob", "Alice", "Hello"},
                   "Hello\rSEEN-BY: 250/10 250/1 250/10 250/20\r"},
        SeenByCase{"UnreadableMessageOrigin", P1, P20, P20, "Alice@nowhere", "", "Hello", NODE_1,
                   NODE_20, to_all(1, 20), "Hello\rSEEN-BY: 250/1 250/20\r"},
        // Five items of the widest numbers: the longest line, 70 bytes.
        SeenByCase{
            "LongestLine",
            "Sysop@t#1:65534/65535",
            "t#1:65535/65533",
            "t#1:65532/65535",
            "X@t#1:65535/65534",
            "Y@t#1:65533/65535",
            "Hello",
            {1, 65534, 65535, 0, "t"},
            {1, 65535, 65533, 0, "t"},
            {65534, 65535, 65535, 65533, 0, DATE_19900105_0830, "Y", "X", "Hello"},
            "Hello\rSEEN-BY: 65535/65534 65534/65535 65533/65535 65535/65533 65532/65535\r"}),
    table::CaseName());

// --- texts in chunks -------------------------------------------------------

struct TextCase {
  const char* name;
  std::size_t size;
  bool nul;
};

class TextSizes : public Converter, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextSizes, JoinIntoOneUnbrokenText) {
  type3::Message m;
  m.text = text_of(GetParam().size);
  m.nul = GetParam().nul;
  const ProgramRun run = convert(NETMAIL_PACKET + type3::message(m));
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_1, NODE_20) + type2::record(alice_to_bob()) +
                         "\x01MSGID: 1\r" + INTL_10_TO_20 + m.text + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.output, banner_line() + "1\r" + tarvik_count_line(1));
  EXPECT_EQ(run.exit_status, 9);
}

INSTANTIATE_TEST_SUITE_P(Converter, TextSizes,
                         ::testing::Values(TextCase{"OneChunk4095", 4095, true},
                                           TextCase{"Exactly4096ThenNulAlone", 4096, true},
                                           TextCase{"TwoChunks4097", 4097, true},
                                           TextCase{"TwoChunks5000", 5000, true},
                                           TextCase{"ThreeChunks8193", 8193, true},
                                           TextCase{"LastTextWithoutNul", 5000, false},
                                           TextCase{"ShortLastTextWithoutNul", 10, false}),
                         table::CaseName());

TEST_F(Converter, MessagesFollowAMultiChunkText) {
  type3::Message first, second, third;
  first.text = "one\r";
  second.text = text_of(5000);
  third.text = "three\r";
  const ProgramRun run = convert(NETMAIL_PACKET + type3::message(first) + type3::message(second) +
                                 type3::message(third));
  const std::string record = type2::record(alice_to_bob()) + "\x01MSGID: 1\r" + INTL_10_TO_20;
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_1, NODE_20) + record + "one\r" + '\0' + record +
                         second.text + '\0' + record + "three\r" + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.output, banner_line() + "1\r2\r3\r" + tarvik_count_line(3));
  EXPECT_EQ(run.exit_status, 9);
}

// Texts of every length up to 42 bytes in every place of a message's start,
// so that no length a copy treats alike with its neighbours is left out:
// the names, the subject, the area, an additional line's value and the text.
TEST_F(Converter, PiecesOfEveryShortLengthAreCopiedWhole) {
  std::string packet = NETMAIL_PACKET;
  std::string expected = type2::fsc0045_header(NODE_1, NODE_20);
  std::string progress;
  constexpr std::size_t COUNT = 42;
  for (std::size_t size = 0; size < COUNT; ++size) {
    const std::string name(size % 36, 'n');  // a name is cut at 35 characters
    const std::string subject(size, 's');
    const std::string area(size + 1, 'A');
    const std::string value(size + 1, 'v');
    const std::string text = text_of(size);
    packet += type3::message({.from = name + "@testnet#2:250/10",
                              .to = name + "@testnet#2:250/20",
                              .subject = subject,
                              .area = area,
                              .extensions = {"X " + value},
                              .text = text});
    expected += type2::record({10, 20, 250, 250, 0, DATE_19900105_0830, name.empty() ? "All" : name,
                               name.empty() ? "Sysop" : name, subject});
    expected += "AREA: " + area;
    expected += "\r\x01MSGID: 1\r\x01X:" + value;
    expected += "\r" + text;
    expected += "\rSEEN-BY: 250/10 250/1 250/20\r";
    expected += '\0';
    progress += std::to_string(size + 1) + "\r";
  }
  expected += type2::END_MARKER;
  const ProgramRun run = convert(packet);
  EXPECT_BYTES(out_, expected);
  EXPECT_EQ(run.output, banner_line() + progress + tarvik_count_line(COUNT));
  EXPECT_EQ(run.exit_status, 9);
}

// --- runs that stop ----------------------------------------------------------

TEST_F(Converter, RefusedMessageStopsTheConversion) {
  type3::Message good, no_addressee;
  no_addressee.to = "";  // and no area in message or packet: netmail to nobody
  const ProgramRun run = convert(NETMAIL_PACKET + type3::message(good) +
                                 type3::message(no_addressee) + type3::message(good));
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_1, NODE_20) + type2::record(alice_to_bob()) +
                         "\x01MSGID: 1\r" + INTL_10_TO_20 + "Hi\r" + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(without_errno(run.output),
            banner_line() + "1\r" + tarvik_count_line(2) + error_report("Bad pkt header"));
  EXPECT_EQ(run.exit_status, 4);
}

TEST_F(Converter, TooManyDamagedMessagesKeepWhatWasWritten) {
  type3::Message good, damaged;
  damaged.date = "";
  std::string packet = NETMAIL_PACKET + type3::message(good);
  for (int i = 0; i < 16; ++i) packet += type3::message(damaged);
  const ProgramRun run = convert(packet + type3::message(good));
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_1, NODE_20) + type2::record(alice_to_bob()) +
                         "\x01MSGID: 1\r" + INTL_10_TO_20 + "Hi\r" + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(without_errno(run.output),
            banner_line() + "1\r" + tarvik_count_line(1) + error_report("Bad msg header"));
  EXPECT_EQ(run.exit_status, 5);
}

// --- the command line and the files ------------------------------------------

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;  // "IN" and "OUT" stand for the files
  std::string expected_output;
};

class CommandLineFailures : public Converter,
                            public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineFailures, TouchNoFile) {
  dir_.write("in.3kt", NETMAIL_PACKET + type3::message({}));
  dir_.write("out.pkt", "keep");
  const ProgramRun run =
      run_program(TARVIK, with_files(GetParam().arguments, input_path(), output_path()));
  EXPECT_EQ(run.output, GetParam().expected_output);
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(read_file(output_path()), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Converter, CommandLineFailures,
    ::testing::Values(CommandLineCase{"NoArguments", {}, TARVIK_USAGE},
                      CommandLineCase{"OneArgument", {"IN"}, TARVIK_USAGE},
                      CommandLineCase{"TwoArguments", {"IN", "OUT"}, TARVIK_USAGE},
                      CommandLineCase{"AddressWithoutZone",
                                      {"IN", "OUT", "testnet:250/20"},
                                      "\nError in <to_address> \"testnet:250/20\"\n"},
                      CommandLineCase{"AddressWithoutDomain",
                                      {"IN", "OUT", "#2:250/20"},
                                      "\nError in <to_address> \"#2:250/20\"\n"},
                      CommandLineCase{"AddressOfTheSysopsFormCutShort",
                                      {"IN", "OUT", "2:250"},
                                      "\nError in <to_address> \"2:250\"\n"},
                      CommandLineCase{
                          "EmptyAddress", {"IN", "OUT", ""}, "\nError in <to_address> \"\"\n"}),
    table::CaseName());

TEST_F(Converter, FourthArgumentIsIgnored) {
  const std::string input = dir_.write("in.3kt", NETMAIL_PACKET + type3::message({}));
  const ProgramRun run = run_program(TARVIK, {input, output_path(), "testnet#2:250/20", "extra"});
  EXPECT_BYTES(read_file(output_path()), type2::fsc0045_header(NODE_1, NODE_20) +
                                             type2::record(alice_to_bob()) + "\x01MSGID: 1\r" +
                                             INTL_10_TO_20 + "Hi\r" + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.exit_status, 9);
}

struct InputCase {
  const char* name;
  std::string packet;  // empty name: no input file at all
  std::string expected_report;
  int exit_status;
};

class InputFailures : public Converter, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputFailures, LeaveTheOutputAlone) {
  const InputCase& c = GetParam();
  if (!c.packet.empty()) dir_.write("in.3kt", c.packet);
  dir_.write("out.pkt", "keep");
  const ProgramRun run = run_program(TARVIK, {input_path(), output_path(), "testnet#2:250/20"});
  EXPECT_EQ(without_errno(run.output), banner_line() + tarvik_count_line(0) + c.expected_report);
  EXPECT_EQ(run.exit_status, c.exit_status);
  EXPECT_EQ(read_file(output_path()), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Converter, InputFailures,
    ::testing::Values(InputCase{"MissingInput", "", error_report("Open error"), 2},
                      InputCase{"NotType3", lines("3ascii", "x"),
                                error_report("Not a type 3 ASCII pkt"), 6},
                      InputCase{"HeaderWithoutCreator",
                                lines("3ASCII", "Sysop@testnet#2:250/1", P20, "", "", "", ""),
                                error_report("Bad pkt header"), 4}),
    table::CaseName());

TEST_F(Converter, OutputThatCannotBeCreated) {
  const std::string input = dir_.write("in.3kt", NETMAIL_PACKET + type3::message({}));
  // A final slash on a file is no directory to write into.
  dir_.write("a file", "old");
  for (const std::string& output : {dir_.path() + "/a file/", dir_.path() + "/none/out.pkt"}) {
    const ProgramRun run = run_program(TARVIK, {input, output, "testnet#2:250/20"});
    EXPECT_EQ(without_errno(run.output), tarvik_banner(input, output) + "\nOpen of " + output +
                                             " failed.\n" + tarvik_count_line(0) +
                                             error_report("Open error"));
    EXPECT_EQ(run.exit_status, 2);
  }
  EXPECT_EQ(read_file(dir_.path() + "/a file"), "old");
}

// --- failed writes ------------------------------------------------------------
// A file-size limit makes the writing of the output fail part way, as a full
// disk would. The output is then the packet as it stood at the end of one of
// the hooks (a complete type 2 packet, or nothing), and the run ends with
// the write error.

// Whether `out` is the packet's output as it stands after one of the hooks,
// laid out by hand: nothing yet, the header, then each message after each of
// its chunks. The states grow with every hook, so only the one of out's size
// is built and compared.
bool is_state_after_a_hook(const std::string& out, const std::vector<std::string>& texts) {
  const std::string header = type2::fsc0045_header(NODE_1, NODE_20);
  if (out.empty() || out == header + type2::TEXT_END_AND_MARKER) return true;
  const std::string lead = type2::record(alice_to_bob()) + "\x01MSGID: 1\r" + INTL_10_TO_20;
  std::string written = header;
  for (const std::string& text : texts) {
    // Chunks of 4096 bytes, the NUL counted in the last.
    for (std::size_t so_far = 0; so_far < text.size() + 1; so_far += 4096) {
      const std::string chunk = text.substr(0, so_far + 4096);
      if (out.size() ==
          written.size() + lead.size() + chunk.size() + type2::TEXT_END_AND_MARKER.size())
        return out ==
               std::string(written).append(lead).append(chunk).append(type2::TEXT_END_AND_MARKER);
    }
    written += lead + text + '\0';
  }
  return false;
}

// The progress count 1 to `count`.
std::string progress(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\r";
  return text;
}

struct WriteFailureCase {
  const char* name;
  int messages;      // each of 5000 bytes of text
  long limit;        // of the output's size, in bytes
  bool stops_early;  // the packet is far larger than any write-back buffer
};

class WriteFailures : public Converter, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailures, StopTheConversionAndKeepACompletePacket) {
  const WriteFailureCase& c = GetParam();
  type3::Message m;
  m.text = text_of(5000);
  std::string packet = NETMAIL_PACKET;
  for (int i = 0; i < c.messages; ++i) packet += type3::message(m);
  RunOptions options;
  options.file_size_limit = c.limit;
  const ProgramRun run = convert(packet, "testnet#2:250/20", options);

  EXPECT_TRUE(is_state_after_a_hook(
      out_, std::vector<std::string>(static_cast<std::size_t>(c.messages), m.text)))
      << "not the output after a hook, " << out_.size() << " bytes:\n"
      << hex_dump(out_.substr(out_.size() > 256 ? out_.size() - 256 : 0));
  EXPECT_LE(static_cast<long>(out_.size()), c.limit);

  // The messages counted as written, and those handed over: at most one more,
  // the one at which the conversion stopped.
  int written = 0;
  while (run.output.find(progress(written + 1), banner_line().size()) == banner_line().size())
    ++written;
  const std::string expected_end = error_report("Write error", std::to_string(EFBIG));
  const bool count_matches =
      run.output == banner_line() + progress(written) + tarvik_count_line(written) + expected_end ||
      run.output ==
          banner_line() + progress(written) + tarvik_count_line(written + 1) + expected_end;
  EXPECT_TRUE(count_matches) << run.output;
  if (c.stops_early) {
    EXPECT_LT(written, c.messages);
  }
  EXPECT_EQ(run.exit_status, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, WriteFailures,
    ::testing::Values(
        // Small packets reach the disk at the close; the failure is found there.
        WriteFailureCase{"SmallPacketInsideTheHeader", 3, 40, false},
        WriteFailureCase{"SmallPacketInsideTheLastMessage", 3, 58 + 2 * 5061 + 100, false},
        WriteFailureCase{"LargePacketInsideTheHeader", 200, 40, true},
        WriteFailureCase{"LargePacketInsideALaterMessage", 400, 600000, true}),
    table::CaseName());

// Not even the empty packet fits under the limit: no file is left, and the
// run stops before the first message.
TEST_F(Converter, FileSizeLimitBelowTheEmptyPacketLeavesNoFile) {
  RunOptions options;
  options.file_size_limit = 40;
  const ProgramRun run = convert(NETMAIL_PACKET + type3::message({}), "testnet#2:250/20", options);
  EXPECT_FALSE(output_exists());
  EXPECT_EQ(run.output, banner_line() + tarvik_count_line(0) +
                            error_report("Write error", std::to_string(EFBIG)));
  EXPECT_EQ(run.exit_status, 7);
}

}  // namespace
