// Addresses in the packets' texts written in the usual form,
// Zone:Net/Node[.Point][@Domain], behind a user name or alone, and texts
// that name no user or no address: the packet header, the packed record,
// the netmail lines and the SEEN-BY line against bytes laid out by hand,
// and what standard error says of each text that the record holds
// otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;
const std::string ADDRESS = "testnet#2:250/20";  // the command line's
const std::string DATE_19900105_0830 = "Fri  5 Jan 90 08:30";

#define EXPECT_BYTES(actual, expected)                                         \
  EXPECT_TRUE((actual) == (expected))                                          \
      << "actual " << (actual).size() << " bytes:\n"                           \
      << hex_dump(actual) << "\nexpected " << (expected).size() << " bytes:\n" \
      << hex_dump(expected)

class AddressForms : public ::testing::Test {
 protected:
  ProgramRun convert(const std::string& packet) {
    dir_.write("in.3kt", packet);
    ProgramRun run =
        run_program(TARVIK, {"in.3kt", "out.pkt", ADDRESS}, {.directory = dir_.path()});
    out_ = read_file(dir_.path() + "/out.pkt");
    return run;
  }

  TempDir dir_;
  std::string out_;
};

// The packet of every message case: from 2:250/1, to 2:250/20, no area.
const std::string HEADER = type3::header({.from = "Sysop@testnet#2:250/1", .to = ADDRESS});
const type2::End NODE_1{2, 250, 1, 0, "testnet"};
const type2::End NODE_20{2, 250, 20, 0, "testnet"};

std::string warning(const std::string& text) {
  return "tarvik: in.3kt: message 1 at byte " + std::to_string(HEADER.size()) + ": " + text + "\n";
}

struct MessageCase {
  const char* name;
  std::string from, to, id;
  type2::Record record;
  std::string lines;  // from the MSGID line on, the text included
  std::string errors;
};

type2::Record record(std::uint16_t orig_net, std::uint16_t orig_node, std::uint16_t dest_net,
                     std::uint16_t dest_node, const std::string& to_user = "Hans",
                     const std::string& from_user = "Alice") {
  return {orig_node,          dest_node, orig_net,  dest_net, 0,
          DATE_19900105_0830, to_user,   from_user, "Hello"};
}

class MessageAddressForms : public AddressForms,
                            public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageAddressForms, RouteTheRecordAndTheNetmailLines) {
  const MessageCase& c = GetParam();
  const ProgramRun run = convert(HEADER + type3::message({.from = c.from, .to = c.to, .id = c.id}));
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_1, NODE_20) + type2::record(c.record) + c.lines +
                         type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.exit_status, 9);
}

const std::string PACKET_DESTINATION = "the packet's destination 2:250/20 is written instead";

INSTANTIATE_TEST_SUITE_P(
    Converter, MessageAddressForms,
    ::testing::Values(
        MessageCase{"PacketsFormAsBefore", "Alice@testnet#2:250/10.3", "Hans@testnet#1:100/200",
                    "1", record(250, 10, 100, 200),
                    "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/10\r\x01"
                    "FMPT 3\rHi\r",
                    ""},
        MessageCase{"UsualFormWithPointAndDomain", "Alice@2:250/10.3@testnet",
                    "Hans@1:100/200.7@fidonet.org", "1", record(250, 10, 100, 200),
                    "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/10\r\x01"
                    "FMPT 3\r\x01TOPT 7\rHi\r",
                    ""},
        MessageCase{"UsualFormWithPoint", "Alice@2:250/10", "Hans@1:100/200.7", "1",
                    record(250, 10, 100, 200),
                    "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/10\r\x01TOPT 7\rHi\r", ""},
        MessageCase{"UsualFormWithDomain", "Alice@2:250/10@testnet", "Hans@1:100/200@fidonet", "1",
                    record(250, 10, 100, 200), "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/10\rHi\r",
                    ""},
        // An ID with a leading blank takes the From text's address as it
        // stands.
        MessageCase{"UsualFormNamesTheIdsOrigin", "Alice@2:250/10.3@testnet", "Hans@1:100/200",
                    " 0001abcd", record(250, 10, 100, 200),
                    "\x01MSGID: 2:250/10.3@testnet 0001abcd\r\x01INTL 1:100/200 2:250/10\r\x01"
                    "FMPT 3\rHi\r",
                    ""},
        // An address alone names no user: the record takes the default name.
        MessageCase{"AddressAloneWithoutAt", "Alice@2:250/10", "1:100/200.7", "1",
                    record(250, 10, 100, 200, "All"),
                    "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/10\r\x01TOPT 7\rHi\r",
                    warning("its To text \"1:100/200.7\" names no user: All is written instead")},
        MessageCase{"AddressAloneWithDomain", "2:250/10.3@testnet", "Hans@1:100/200", " 0001abcd",
                    record(250, 10, 100, 200, "Hans", "Sysop"),
                    "\x01MSGID: 2:250/10.3@testnet 0001abcd\r\x01INTL 1:100/200 2:250/10\r\x01"
                    "FMPT 3\rHi\r",
                    warning("its From text \"2:250/10.3@testnet\" names no user: Sysop is "
                            "written instead")},
        MessageCase{"PacketsFormAlone", "Alice@2:250/10", "testnet#1:100/200", "1",
                    record(250, 10, 100, 200, "All"),
                    "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/10\rHi\r",
                    warning("its To text \"testnet#1:100/200\" names no user: All is written "
                            "instead")},
        MessageCase{"NothingBeforeTheAt", "Alice@2:250/10", "@1:100/200", "1",
                    record(250, 10, 100, 200, "All"),
                    "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/10\rHi\r",
                    warning("its To text \"@1:100/200\" names no user: All is written instead")},
        // Texts that neither form reads: the packet's address instead.
        MessageCase{
            "ZoneZero", "Alice@2:250/10", "Hans@0:100/200", "1", record(250, 10, 250, 20),
            "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r",
            warning("its To text \"Hans@0:100/200\" is not an address: " + PACKET_DESTINATION)},
        MessageCase{
            "TrailingBlank", "Alice@2:250/10", "Hans@1:100/200 ", "1", record(250, 10, 250, 20),
            "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r",
            warning("its To text \"Hans@1:100/200 \" is not an address: " + PACKET_DESTINATION)},
        MessageCase{
            "Letters", "Alice@2:250/10", "Hans@1:100/2a0", "1", record(250, 10, 250, 20),
            "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r",
            warning("its To text \"Hans@1:100/2a0\" is not an address: " + PACKET_DESTINATION)},
        MessageCase{
            "AtWithNothingBehind", "Alice@2:250/10", "Hans@1:100/200@", "1",
            record(250, 10, 250, 20), "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r",
            warning("its To text \"Hans@1:100/200@\" is not an address: " + PACKET_DESTINATION)},
        MessageCase{"NeitherNameNorAddress", "Alice@2:250/10", "Hans", "1",
                    record(250, 10, 250, 20, "All"),
                    "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r",
                    warning("its To text \"Hans\" names no user and is not an address: All and "
                            "the packet's destination 2:250/20 are written instead")},
        MessageCase{"FromNotAnAddress", "Alice@nowhere", "Hans@1:100/200", "1",
                    record(250, 1, 100, 200), "\x01MSGID: 1\r\x01INTL 1:100/200 2:250/1\rHi\r",
                    warning("its From text \"Alice@nowhere\" is not an address: the packet's "
                            "origin 2:250/1 is written instead")},
        // The packet's bytes are quoted so that none of them reaches a
        // terminal as a command.
        MessageCase{"ControlBytesQuotedVisibly", "Alice@2:250/10", "Bob@\x1B]0;x\x07\"\\\xE9", "1",
                    record(250, 10, 250, 20, "Bob"),
                    "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r",
                    warning("its To text \"Bob@\\x1B]0;x\\x07\\\"\\\\\\xE9\" is not an address: " +
                            PACKET_DESTINATION)},
        MessageCase{"NumberOutsideItsRange", "Alice@2:250/10", "Hans@1:100/99999", "1",
                    record(250, 10, 100, 34463),
                    "\x01MSGID: 1\r\x01INTL 1:100/34463 2:250/10\rHi\r",
                    warning("the node number 99999 of its To address is stored as 34463")}),
    table::CaseName());

// Conference mail: the SEEN-BY line names the message's own addresses in
// the usual form as those of the packets' form.
TEST_F(AddressForms, SeenByLineTakesTheUsualForm) {
  const std::string header =
      type3::header({.from = "Sysop@testnet#2:250/1", .to = ADDRESS, .area = "ECHO"});
  const ProgramRun run = convert(
      header + type3::message({.from = "Alice@2:250/10@testnet", .to = "Hans@1:100/200.7"}));
  EXPECT_BYTES(out_, type2::fsc0045_header(NODE_1, NODE_20) +
                         type2::record(record(250, 10, 100, 200)) +
                         "AREA: ECHO\r\x01MSGID: 1\rHi\r\rSEEN-BY: 250/10 250/1 100/200 250/20\r" +
                         type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_status, 9);
}

// --- the packet header --------------------------------------------------------

struct HeaderCase {
  const char* name;
  std::string from, to;
  type2::End origin, destination;
  std::string errors;
};

class HeaderAddressForms : public AddressForms, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderAddressForms, FillTheHeadersFields) {
  const HeaderCase& c = GetParam();
  const ProgramRun run = convert(type3::header({.from = c.from, .to = c.to}));
  EXPECT_BYTES(out_, type2::fsc0045_header(c.origin, c.destination) + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.exit_status, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, HeaderAddressForms,
    ::testing::Values(
        HeaderCase{"UsualFormWithPointsAndDomains",
                   "Sysop@2:250/1.9@testnet",
                   "2:250/20.4@testnet",
                   {2, 250, 1, 9, "testnet"},
                   {2, 250, 20, 4, "testnet"},
                   ""},
        // Without "@Domain" the domain fields hold zero bytes.
        HeaderCase{"UsualFormWithoutDomains",
                   "2:250/1",
                   "Sysop@1:100/200",
                   {2, 250, 1, 0, ""},
                   {1, 100, 200, 0, ""},
                   ""},
        HeaderCase{"UsualFormDomainCut",
                   "Sysop@2:250/1@testnet",
                   "2:250/20@testnetwork.org",
                   NODE_1,
                   {2, 250, 20, 0, "testnetw"},
                   "tarvik: in.3kt: the domain of the packet's To address is cut to 8 "
                   "characters\n"},
        HeaderCase{"UsualFormNumberOutsideItsRange",
                   "Sysop@2:250/99999@testnet",
                   ADDRESS,
                   {2, 250, 34463, 0, "testnet"},
                   NODE_20,
                   "tarvik: in.3kt: the node number 99999 of the packet's From address is "
                   "stored as 34463\n"}),
    table::CaseName());

// A header address that neither form reads is a bad packet header.
TEST_F(AddressForms, HeaderAddressInNeitherFormIsRefused) {
  for (const char* from : {"Sysop@0:250/1", "Sysop@2:250/1 ", "Sysop@2:250/1x", "Sysop@2:250/1@"}) {
    SCOPED_TRACE(from);
    const ProgramRun run = convert(type3::header({.from = from, .to = ADDRESS}));
    EXPECT_EQ(run.errors, "tarvik: in.3kt: bad packet header: its From line is not an address\n");
    EXPECT_EQ(run.exit_status, 4);
  }
}

}  // namespace
