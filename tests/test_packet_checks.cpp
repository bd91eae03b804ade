// The checks of lumeno --check, one table: each case the smallest input
// that shows one departure from the standards (or none: a clean input gives
// no finding), with the findings it must give, each by its rule, its byte,
// its field and what it says is wrong. Every rule has a case. The parts of
// a type 2 packet are handed to their checks alone; whole packets, of
// either format, are checked as the program checks them, by its reader and
// its writer, for what only the reading shows (the record that ends it, the
// text from its first byte, the end of the file) and for the checks of type
// 3 packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "check_findings.h"
#include "lumeno_run.h"
#include "message_text_checks.h"
#include "packet_checks.h"
#include "packet_diagnostics.h"
#include "packet_files.h"
#include "status_names.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

// What the case gives to the checks.
enum class Input {
  header,    // the 58 bytes of a packet header
  record,    // a packed message's record at byte 58: its fixed bytes and texts
  text,      // the text of message 1 at byte 1000, then its end
  cut_text,  // the text of message 1 at byte 1000, inside which the file ends
  end,       // the bytes where the packet's end marker stands, at byte 500
  packet     // a whole file, checked as lumeno --check checks it
};

constexpr std::uint64_t RECORD_OFFSET = 58;
constexpr std::uint64_t TEXT_OFFSET = 1000;
constexpr std::uint64_t END_OFFSET = 500;

// The message of a finding where the input does not tell it: none, or
// that of the input (0 for a header, none for an end, 1 else).
constexpr std::int64_t NO_MESSAGE = -1;
constexpr std::int64_t THE_INPUTS = -2;

struct Expected {
  std::string rule;
  std::uint64_t byte;
  std::string field;
  std::string detail;  // the text before "; "
  std::int64_t message = THE_INPUTS;
};

struct CheckCase {
  std::string name;
  Input input;
  std::string bytes;
  std::vector<Expected> expected;       // none for a clean input
  MessageFacts facts{};                 // of a text; a netmail's of NETMAIL below where left 0
  BytesBehind behind{};                 // of an end
  PacketStatus status = PS_END_OF_PKT;  // of a packet, how its reading ends
};

const type2::End ORIGIN{2, 250, 10, 0, "testnet"};
const type2::End DESTINATION{2, 250, 20, 0, "testnet"};

// Message 1 from 250/10 to 250/20 in a packet of zone 2.
const MessageFacts NETMAIL{1, 250, 10, 250, 20, 2, 2};

// `bytes` with the word `value` at `offset`.
std::string with_word(std::string bytes, std::size_t offset, std::uint16_t value) {
  bytes.replace(offset, 2, type2::word(value));
  return bytes;
}

std::string with_bytes(std::string bytes, std::size_t offset, const std::string& put) {
  bytes.replace(offset, put.size(), put);
  return bytes;
}

const std::string PLAIN = type2::fts0001_header(ORIGIN, DESTINATION, "SECRET");
const std::string TWO_TWO = type2::fsc0045_header(ORIGIN, DESTINATION, "SECRET");
const std::string TWO_PLUS = type2::fsc0048_header(ORIGIN, DESTINATION, "SECRET");

// A record from 250/10 to 250/20 dated `date`, with the given texts.
std::string record(const std::string& date, const std::string& to = "Bob",
                   const std::string& from = "Alice", const std::string& subject = "Hi") {
  return type2::record({10, 20, 250, 250, 0, date, to, from, subject});
}

const std::string MSGID = "\001MSGID: 2:250/10 5f3a0c12\r";
const std::string ORIGIN_LINE = " * Origin: Test system (2:250/10)\r";

// A conference mail's text: its AREA line, `middle`, its Origin line.
std::string conference(const std::string& middle, const std::string& origin = ORIGIN_LINE) {
  return "AREA:TESTAREA\r" + MSGID + middle + "Hello all.\r--- \r" + origin +
         "SEEN-BY: 250/10 20\r\001PATH: 250/10\r";
}

// The offset in the file of `part` in a text at TEXT_OFFSET.
std::uint64_t at(const std::string& text, const std::string& part) {
  return TEXT_OFFSET + text.find(part);
}

std::vector<CheckCase> cases() {
  const std::string two_plus_point =
      type2::fsc0048_header({2, 250, 10, 4, ""}, DESTINATION, "SECRET", 0x1234, /*aux_net=*/true);
  const std::string area_behind = MSGID + "AREA:TESTAREA\rHello.\r" + ORIGIN_LINE;
  const std::string no_origin = "AREA:TESTAREA\r" + MSGID + "Hello all.\r";
  const std::string other_origin = conference("", " * Origin: Elsewhere (2:250/11)\r");
  const std::string lf_lines = "Hi.\r\n\001TZUTC: +0100\r\n";
  return {
      // --- the packet header ---
      {"Clean22Header", Input::header, TWO_TWO, {}},
      {"Clean2PlusHeader", Input::header, TWO_PLUS, {}},
      {"CleanPlainHeader", Input::header, PLAIN, {}},
      {"A2PlusPointWithItsNetInAuxNet", Input::header, two_plus_point, {}},
      {"A2PlusHeaderWithoutTheQMailZones", Input::header, with_word(TWO_PLUS, 34, 0), {}},
      {"AnEightBytePassword",
       Input::header,
       type2::fts0001_header(ORIGIN, DESTINATION, "ABCDEFGH"),
       {}},
      {"The29thOfFebruaryOfALeapYear",
       Input::header,
       with_word(with_word(with_word(PLAIN, 4, 2000), 6, 1), 8, 29),
       {}},
      {"PacketTypeNot2",
       Input::header,
       with_word(PLAIN, 18, 3),
       {{"packet-type", 18, "PacketType", "the packet type word is 3"}}},
      {"CapabilityWordWithoutItsCopy",
       Input::header,
       with_word(TWO_PLUS, 40, 0),
       {{"capability-copy", 40, "CWvalidationCopy",
         "the capability word at byte 44 is 0x0001, which claims type 2+, but its copy at byte "
         "40, high byte first, reads 0x0000"}}},
      {"ZonesTwiceDisagreeing",
       Input::header,
       with_word(TWO_PLUS, 46, 3),
       {{"zone-twice", 46, "origZone", "origZone is 2 at byte 34 and 3 at byte 46"}}},
      {"APointWithoutAuxNet",
       Input::header,
       type2::fsc0048_header({2, 250, 10, 4, ""}, DESTINATION, "SECRET"),
       {{"aux-net", 20, "origNet", "the origin is point 4 with origNet 250 and AuxNet 0"}}},
      {"PointNetFromNoPoint",
       Input::header,
       with_word(TWO_PLUS, 20, 0xFFFF),
       {{"aux-net", 20, "origNet", "origNet is 65535 and AuxNet 0, but origPoint is 0"}}},
      {"Month12",
       Input::header,
       with_word(PLAIN, 6, 12),
       {{"header-date", 6, "month", "month is 12"}}},
      {"The29thOfFebruaryOfACommonYear",
       Input::header,
       with_word(with_word(PLAIN, 6, 1), 8, 29),
       {{"header-date", 8, "day", "day is 29, which Feb 1990 does not have"}}},
      {"Hour24",
       Input::header,
       with_word(TWO_PLUS, 10, 24),
       {{"header-date", 10, "hour", "hour is 24"}}},
      {"PasswordNotPaddedWithNuls",
       Input::header,
       with_bytes(type2::fts0001_header(ORIGIN, DESTINATION, ""), 26, std::string("AB\0C", 4)),
       {{"password-padding", 29, "password",
         "the password field \"AB\\x00C\\x00\\x00\\x00\\x00\" holds bytes behind the NUL at "
         "byte 28"}}},
      {"ReservedBytesOfA22Header",
       Input::header,
       with_bytes(TWO_TWO, 9, "\001"),
       {{"reserved-bytes", 9, "reserved",
         "the reserved bytes read \"\\x00\\x01\\x00\\x00\\x00\\x00\\x00\\x00\""}}},
      // --- the packed message ---
      {"CleanRecord", Input::record, record("14 Mar 26  21:05:09"), {}},
      {"CleanRecordInSEAdogsForm", Input::record, record("Fri  5 Jan 90 08:30"), {}},
      {"FullLengthNames",
       Input::record,
       record("14 Mar 26  21:05:09", std::string(35, 'b'), std::string(35, 'a'),
              std::string(71, 's')),
       {}},
      {"The29thOfFebruary00", Input::record, record("29 Feb 00  12:00:00"), {}},
      {"MessageTypeNot2",
       Input::record,
       with_word(record("14 Mar 26  21:05:09"), 0, 1),
       {{"message-type", 58, "message type", "the type word is 1"}}},
      {"ToUserNameOf36Characters",
       Input::record,
       record("14 Mar 26  21:05:09", std::string(36, 'b')),
       {{"name-length", 92, "toUserName",
         "\"" + std::string(36, 'b') + "\" takes 37 bytes with its NUL"}}},
      {"FromUserNameOf36Characters",
       Input::record,
       record("14 Mar 26  21:05:09", "Bob", std::string(36, 'a')),
       {{"name-length", 96, "fromUserName",
         "\"" + std::string(36, 'a') + "\" takes 37 bytes with its NUL"}}},
      {"SubjectOf72Characters",
       Input::record,
       record("14 Mar 26  21:05:09", "Bob", "Alice", std::string(72, 's')),
       {{"subject-length", 102, "subject",
         "\"" + std::string(64, 's') + "\"... takes 73 bytes with its NUL"}}},
      {"SubjectWithoutItsNul",
       Input::record,
       record("14 Mar 26  21:05:09", "Bob", "Alice", "Hi").substr(0, 34 + 12),
       {{"subject-length", 102, "subject",
         "no NUL is within the 2 bytes up to the end of the file"}}},
      {"RecordCutShort",
       Input::record,
       record("14 Mar 26  21:05:09").substr(0, 20),
       {{"record-end", 58, "packed message",
         "the file ends at byte 78, inside the record's fixed bytes"}}},
      {"DateOf18Characters",
       Input::record,
       record("14 Mar 26 21:05:09"),
       {{"date-length", 72, "DateTime",
         "\"14 Mar 26 21:05:09\" has 18 characters before its NUL"}}},
      {"DateWithoutItsNul",
       Input::record,
       record("14 Mar 2026  21:05:09"),
       {{"date-length", 72, "DateTime", "the 20 bytes \"14 Mar 2026  21:05:0\" hold no NUL"}}},
      {"MonthNotAsTheStandardWritesIt",
       Input::record,
       record("14 mar 26  21:05:09"),
       {{"date-form", 75, "DateTime",
         "\"14 mar 26  21:05:09\" reads as neither form from its character 4"}}},
      {"OneBlankBeforeTheTime",
       Input::record,
       record("14 Mar 26 21:05:09 "),
       {{"date-form", 82, "DateTime",
         "\"14 Mar 26 21:05:09 \" reads as neither form from its character 11"}}},
      {"ZeroFilledDayOfTheSEAdogForm",
       Input::record,
       record("Fri 05 Jan 90 08:30"),
       {{"date-form", 76, "DateTime",
         "\"Fri 05 Jan 90 08:30\" reads as neither form from its character 5"}}},
      {"Hour24InADate",
       Input::record,
       record("14 Mar 26  24:00:00"),
       {{"date-form", 83, "DateTime",
         "\"14 Mar 26  24:00:00\" reads as neither form from its character 12"}}},
      {"The31stOfApril",
       Input::record,
       record("31 Apr 90  10:00:00"),
       {{"date-calendar", 72, "DateTime",
         "\"31 Apr 90  10:00:00\" names day 31 of a month of 30 days"}}},
      {"TextWithoutItsNul",
       Input::cut_text,
       "Hi.",
       {{"text-end", 1000, "text", "the file ends at byte 1003 inside the text"}}},
      // --- the text ---
      {"CleanNetmail",
       Input::text,
       "\001INTL 2:250/20 2:250/10\r\001FMPT 4\r\001TOPT 1\r" + MSGID +
           "\001REPLY: \"Bob Jones@x\" 0001ABCD\r\001CHRS: CP866 2\r\001TZUTC: -0700\r"
           "Hi Bob.\r",
       {}},
      {"CleanConferenceMail", Input::text, conference(""), {}},
      {"ControlLinesAsTarvikWritesThem",
       Input::text,
       conference("\001TZUTC:0100\r\001CHRS:LATIN-1 2\r"),
       {}},
      {"IntlOfConferenceMailOtherThanTheRecord",
       Input::text,
       conference("\001INTL 2:250/21 2:250/10\r"),
       {}},
      {"AnOriginWithoutZone", Input::text, conference("", " * Origin: Old (250/10)\r"), {}},
      {"BlanksBehindNumbers",
       Input::text,
       "\001INTL 2:250/20 2:250/10 \r\001FMPT 4 \r\001CHRS: CP866 2  \r\001TZUTC: 0100 \rHi.\r",
       {}},
      {"ALineOverTheRoomIsNotChecked",
       Input::text,
       "\001TZUTC: " + std::string(2000, '9') + "\rHi.\r",
       {}},
      {"SerialNumberOfOneDigit",
       Input::text,
       "\001MSGID: 2:250/12 1\rHi.\r",
       {{"msgid-form", 1000, "MSGID",
         "\"\\x01MSGID: 2:250/12 1\" has the serial number \"1\", not 8 hexadecimal digits"}}},
      {"MsgidWithABlankBehindItsSerialNumber",
       Input::text,
       "\001MSGID: 2:250/12 12345678 \rHi.\r",
       {{"msgid-form", 1000, "MSGID",
         "\"\\x01MSGID: 2:250/12 12345678 \" has the serial number \"12345678 \", not 8 "
         "hexadecimal digits"}}},
      {"MsgidWithoutTheBlank",
       Input::text,
       "\001MSGID:2:250/12 12345678\rHi.\r",
       {{"msgid-form", 1000, "MSGID",
         "\"\\x01MSGID:2:250/12 12345678\" does not begin with \": \" behind its name"}}},
      {"ReplyWithAnUnclosedQuote",
       Input::text,
       "\001REPLY: \"Bob 0001abcd\rHi.\r",
       {{"reply-form", 1000, "REPLY",
         "\"\\x01REPLY: \\\"Bob 0001abcd\" has no closing quote behind its origaddr"}}},
      {"IntlWithAColon",
       Input::text,
       "\001INTL: 2:250/20 2:250/10\rHi.\r",
       {{"intl-form", 1000, "INTL",
         "\"\\x01INTL: 2:250/20 2:250/10\" is not INTL, a blank, zone:net/node, a blank and "
         "zone:net/node"}}},
      {"IntlWithAPoint",
       Input::text,
       "\001INTL 2:250/20.1 2:250/10\rHi.\r",
       {{"intl-form", 1000, "INTL",
         "\"\\x01INTL 2:250/20.1 2:250/10\" is not INTL, a blank, zone:net/node, a blank and "
         "zone:net/node"}}},
      {"IntlOtherThanTheRecord",
       Input::text,
       "\001INTL 2:250/21 2:250/10\rHi.\r",
       {{"intl-record", 1000, "INTL",
         "\"\\x01INTL 2:250/21 2:250/10\" disagrees with the record's origin 250/10 and "
         "destination 250/20"}}},
      {"NetmailBetweenZonesWithoutIntl",
       Input::text,
       "Hi.\r",
       {{"intl-missing", 1000, "INTL",
         "netmail in a packet from zone 1 to zone 2 has no INTL line"}},
       MessageFacts{1, 250, 10, 250, 20, 1, 2}},
      {"FmptOfPoint0",
       Input::text,
       "\001FMPT 0\rHi.\r",
       {{"point-form", 1000, "FMPT",
         "\"\\x01FMPT 0\" is not its name, a blank and a point number from 1 to 65535"}}},
      {"ToptWithAColon",
       Input::text,
       "\001TOPT: 4\rHi.\r",
       {{"point-form", 1000, "TOPT",
         "\"\\x01TOPT: 4\" is not its name, a blank and a point number from 1 to 65535"}}},
      {"ChrsWithoutItsLevel",
       Input::text,
       "\001CHRS: CP866\rHi.\r",
       {{"chrs-form", 1000, "CHRS", "\"\\x01CHRS: CP866\" names no level"}}},
      {"ChrsLevel5",
       Input::text,
       "\001CHRS: CP866 5\rHi.\r",
       {{"chrs-form", 1000, "CHRS",
         "\"\\x01CHRS: CP866 5\" has a level that is not 1, 2, 3 or 4"}}},
      {"ChrsWithoutItsColon",
       Input::text,
       "\001CHRS CP866 2\rHi.\r",
       {{"chrs-form", 1000, "CHRS", "\"\\x01CHRS CP866 2\" has no colon behind CHRS"}}},
      {"ChrsIdentifierOf11Characters",
       Input::text,
       "\001CHRS: ISO-8859-15 2\rHi.\r",
       {{"chrs-identifier", 1000, "CHRS",
         "\"ISO-8859-15\" is not an identifier of 1 to 8 ASCII characters"}}},
      {"TzutcWithAPlus",
       Input::text,
       "\001TZUTC: +0100\rHi.\r",
       {{"tzutc-form", 1000, "TZUTC", "\"\\x01TZUTC: +0100\" puts a plus in front of the offset"}}},
      {"TzutcOfThreeDigits",
       Input::text,
       "\001TZUTC: 100\rHi.\r",
       {{"tzutc-form", 1000, "TZUTC", "\"\\x01TZUTC: 100\" does not give the offset as [-]hhmm"}}},
      {"TzutcOf60Minutes",
       Input::text,
       "\001TZUTC: 0160\rHi.\r",
       {{"tzutc-form", 1000, "TZUTC", "\"\\x01TZUTC: 0160\" does not give the offset as [-]hhmm"}}},
      {"LinesBeginningWithLineFeeds",
       Input::text,
       lf_lines,
       {{"tzutc-form", at(lf_lines, "\001"), "TZUTC",
         "\"\\x01TZUTC: +0100\" puts a plus in front of the offset"}}},
      {"AreaBehindTheFirstLine",
       Input::text,
       area_behind,
       {{"area-first", at(area_behind, "AREA:"), "AREA",
         "the AREA line stands behind the text's first line, which makes the message netmail "
         "to its readers"}}},
      {"ConferenceMailWithoutOrigin",
       Input::text,
       no_origin,
       {{"origin-missing", TEXT_OFFSET + no_origin.size(), "Origin",
         "the text of conference mail ends without an Origin line"}}},
      {"OriginWithoutAddress",
       Input::text,
       conference("", " * Origin: Test system\r"),
       {{"origin-address", at(conference(""), " * Origin"), "Origin",
         "the last Origin line names no address between its last parentheses"}}},
      {"OriginOtherThanMsgid",
       Input::text,
       other_origin,
       {{"origin-msgid", at(other_origin, " * Origin"), "Origin",
         "the Origin line names 2:250/11 and the MSGID 2:250/10"}}},
      {"SeenByWithoutItsColon",
       Input::text,
       "SEEN-BY 250/10\r",
       {{"seen-by-form", 1000, "SEEN-BY", "\"SEEN-BY 250/10\" has no colon behind SEEN-BY"}}},
      {"SeenByWithAZone",
       Input::text,
       "SEEN-BY: 2:250/10\r",
       {{"seen-by-form", 1000, "SEEN-BY",
         "\"SEEN-BY: 2:250/10\" holds the item \"2:250/10\", not a net/node"}}},
      {"SeenByBeginningWithANode",
       Input::text,
       "SEEN-BY: 20 250/10\r",
       {{"seen-by-form", 1000, "SEEN-BY",
         "\"SEEN-BY: 20 250/10\" begins with the node \"20\" without its net"}}},
      {"PathWithAWord",
       Input::text,
       "\001PATH: 250/10 hub\r",
       {{"path-form", 1000, "PATH",
         "\"\\x01PATH: 250/10 hub\" holds the item \"hub\", not a net/node"}}},
      // --- the packet's end ---
      {"EndMarker", Input::end, std::string(2, '\0'), {}},
      {"EndMarkerAndZerosBehind", Input::end, std::string(2, '\0'), {}, {}, BytesBehind{3, {}}},
      {"NoEndMarker",
       Input::end,
       "",
       {{"end-marker", 500, "packet end", "the file ends at byte 500"}}},
      {"HalfAnEndMarker",
       Input::end,
       std::string(1, '\0'),
       {{"end-marker", 500, "packet end", "the file ends at byte 501, inside the end marker"}}},
      {"BytesBehindTheEndMarker",
       Input::end,
       std::string(2, '\0'),
       {{"behind-end", 503, "packet end",
         "4 bytes follow the end marker at byte 500, not all zero"}},
       {},
       BytesBehind{4, 503}},
  };
}

// --- whole packets ---------------------------------------------------------

// A clean netmail of zone 2, whose record begins at byte 58 and whose text
// "Hello.\r" at byte 105.
const std::string NETMAIL_RECORD = record("14 Mar 26  21:05:09");
constexpr std::uint64_t NETMAIL_TEXT = 58 + 34 + 4 + 6 + 3;
std::string netmail(const std::string& text = MSGID + "Hello.\r") {
  return NETMAIL_RECORD + text + type2::zeros(1);
}

// A type 3 packet of `header` and `messages`; where each message begins.
struct Type3Packet {
  std::string bytes;
  std::vector<std::uint64_t> at;    // of each message's header
  std::vector<std::uint64_t> text;  // of each message's text
};

Type3Packet type3_packet(const type3::Header& header, const std::vector<type3::Message>& messages,
                         const std::string& behind = "") {
  Type3Packet packet{type3::header(header), {}, {}};
  for (const type3::Message& m : messages) {
    packet.at.push_back(packet.bytes.size());
    const std::string bytes = type3::message(m);
    packet.text.push_back(packet.bytes.size() + bytes.size() - m.text.size() - (m.nul ? 1 : 0));
    packet.bytes += bytes;
  }
  packet.bytes += behind;
  return packet;
}

// A case of one type 3 message: `expected` of message 1, at its header
// unless it names a byte of its own.
CheckCase type3_case(const std::string& name, const type3::Header& header,
                     const type3::Message& message, std::vector<Expected> expected) {
  const Type3Packet packet = type3_packet(header, {message});
  for (Expected& e : expected) {
    if (e.message == THE_INPUTS) e.message = 1;
    if (e.byte == 0 && e.message == 1) e.byte = packet.at[0];
  }
  return {name, Input::packet, packet.bytes, std::move(expected)};
}

std::vector<CheckCase> packet_cases() {
  const std::string end = type2::END_MARKER;
  const std::string leading = "\001MSGID: 2:250/10 1\rHello.\r";
  const std::string cut = TWO_TWO + NETMAIL_RECORD + "Hi.";
  const std::string half_marker = TWO_TWO + netmail() + type2::zeros(1);
  const std::string no_marker = TWO_TWO + netmail();
  const std::string behind = TWO_TWO + netmail() + end + std::string("\0\0x\0", 4);
  const std::string utf8_text = "\001CHRS: UTF-8 4\rHi \xFF\xFE.\r";
  const std::string ascii_text = "\001CHRS: ASCII 1\rCaf\xE9\r";
  const type3::Header no_to{.to = "", .area = "TESTAREA"};
  const type3::Message plain{};
  const Type3Packet damaged = type3_packet({}, {{.date = ""}, plain});
  const Type3Packet early = type3_packet({}, {plain}, "\rmore");
  const Type3Packet crlf = type3_packet({}, {{.extensions = {"\nFLAGS DIR"}}});
  const Type3Packet cut3 = type3_packet({}, {{.nul = false}});
  const Type3Packet undecodable =
      type3_packet({}, {{.extensions = {"CHRS ASCII 1"}, .text = "Caf\xE9\r"}});
  const std::uint64_t first = type3::header({}).size();
  return {
      // --- type 2: what the reading shows ---
      {"ACleanPacketWithA22Header", Input::packet, TWO_TWO + netmail() + end, {}},
      {"ACleanPacketWithA2PlusHeader", Input::packet, TWO_PLUS + netmail() + end, {}},
      {"ACleanPacketWithAPlainHeader", Input::packet, PLAIN + netmail() + end, {}},
      {"ZeroBytesBehindTheEndMarker",
       Input::packet,
       TWO_TWO + netmail() + end + type2::zeros(3),
       {}},
      {"ARecordThatEndsTheReading",
       Input::packet,
       TWO_TWO + with_word(NETMAIL_RECORD, 0, 3) + "Hi.\r" + type2::zeros(3),
       {{"message-type", 58, "message type", "the type word is 3", 1}},
       {},
       {},
       PS_BAD_MSG_HEADER},
      {"ASubjectOverItsFieldThatEndsTheReading",
       Input::packet,
       TWO_TWO + record("14 Mar 26  21:05:09", "Bob", "Alice", std::string(80, 's')) + "Hi.\r" +
           type2::zeros(3),
       {{"subject-length", 102, "subject",
         "\"" + std::string(64, 's') + "\"... takes 81 bytes with its NUL", 1}},
       {},
       {},
       PS_BAD_MSG_HEADER},
      {"AControlLineAmongTheLeadingLines",
       Input::packet,
       TWO_TWO + netmail(leading) + end,
       {{"msgid-form", NETMAIL_TEXT, "MSGID",
         "\"\\x01MSGID: 2:250/10 1\" has the serial number \"1\", not 8 hexadecimal digits", 1}}},
      {"ATextThatTheFileEndsInside",
       Input::packet,
       cut,
       {{"text-end", NETMAIL_TEXT, "text",
         "the file ends at byte " + std::to_string(cut.size()) + " inside the text", 1}}},
      {"NoEndMarkerBehindTheLastMessage",
       Input::packet,
       no_marker,
       {{"end-marker", no_marker.size(), "packet end",
         "the file ends at byte " + std::to_string(no_marker.size()), NO_MESSAGE}}},
      {"HalfAnEndMarkerAtTheEndOfTheFile",
       Input::packet,
       half_marker,
       {{"end-marker", half_marker.size() - 1, "packet end",
         "the file ends at byte " + std::to_string(half_marker.size()) + ", inside the end marker",
         NO_MESSAGE}}},
      {"BytesThatAreNotZeroBehindTheEndMarker",
       Input::packet,
       behind,
       {{"behind-end", behind.size() - 2, "packet end",
         "4 bytes follow the end marker at byte " + std::to_string(behind.size() - 6) +
             ", not all zero",
         NO_MESSAGE}}},
      {"Type2TextBytesThatDoNotDecodeInUtf8",
       Input::packet,
       TWO_TWO + netmail(utf8_text) + end,
       {{"charset-decode", NETMAIL_TEXT + utf8_text.find('\xFF'), "text",
         "2 bytes of the text do not decode as \"UTF-8\", which its CHRS line names", 1}}},
      {"Type2TextBytesThatDoNotDecodeInAscii",
       Input::packet,
       TWO_TWO + netmail(ascii_text) + end,
       {{"charset-decode", NETMAIL_TEXT + ascii_text.find('\xE9'), "text",
         "1 byte of the text does not decode as \"ASCII\", which its CHRS line names", 1}}},
      // --- type 3: what the reader and tarvik say of it ---
      {"ACleanType3Packet", Input::packet, type3_packet({}, {plain}).bytes, {}},
      // The line that ends with the CR LF is the message's Ref line, empty,
      // in front of the additional line that the LF begins.
      {"AHeaderLineThatEndsWithCrLf",
       Input::packet,
       crlf.bytes,
       {{"header-crlf", crlf.bytes.find('\n') - 1, "header lines",
         "header lines end with CR LF, the first at byte " +
             std::to_string(crlf.bytes.find('\n') - 1) +
             ": each LF is read as the first character of the line behind it",
         1}}},
      {"ADamagedMessageHeader",
       Input::packet,
       damaged.bytes,
       {{"damaged-header", damaged.at[0], "message header",
         "damaged header skipped: its Date line is empty", 1}}},
      {"AType3TextThatTheFileEndsInside",
       Input::packet,
       cut3.bytes,
       {{"text-nul", cut3.at[0], "text",
         "the file ends inside its text; the packet may be cut short", 1}}},
      {"AnEmptyLineThatEndsThePacketEarly",
       Input::packet,
       early.bytes,
       {{"early-end", early.bytes.size() - 5, "packet end",
         "the packet ends at byte " + std::to_string(early.bytes.size() - 5) +
             ", where an empty line stands in the place of a message's From line; the 4 bytes "
             "behind it are not read",
         NO_MESSAGE}}},
      type3_case(
          "AHeaderFromThatIsNoAddress", {.from = "Sysop"}, plain,
          {{"header-address", 0, "From", "bad packet header: its From line is not an address", 0}}),
      type3_case(
          "AHeaderToThatIsNoAddress", {.to = "nowhere"}, plain,
          {{"header-address", 0, "To", "bad packet header: its To line is not an address", 0}}),
      type3_case(
          "AMessageWithoutToAndArea", {}, {.to = ""},
          {{"no-addressee", 0, "To",
            "message 1 at byte " + std::to_string(first) + " has neither a To line nor an area"}}),
      type3_case("AHeaderAddressNumberOutOfRange", {.from = "Sysop@testnet#2:250/99999"}, plain,
                 {{"address-number", 0, "From",
                   "the node number 99999 of the packet's From address is stored as 34463", 0}}),
      type3_case("AMessageAddressNumberOutOfRange", {}, {.to = "Bob@testnet#2:70000/20"},
                 {{"address-number", 0, "To",
                   "the net number 70000 of its To address is stored as 4464"}}),
      type3_case("ADomainOverItsField", {.to = "testnetwork#2:250/20"}, plain,
                 {{"domain-length", 0, "To",
                   "the domain of the packet's To address is cut to 8 characters", 0}}),
      type3_case(
          "APasswordOverItsField", {.password = "LONGPASSWORD"}, plain,
          {{"password-length", 0, "Password", "the packet's password is cut to 8 characters", 0}}),
      type3_case("AToNameOverItsField", {}, {.to = std::string(36, 'b') + "@testnet#2:250/20"},
                 {{"name-length", 0, "To", "its To name is cut to 35 characters"}}),
      type3_case("AFromNameOverItsField", {}, {.from = std::string(36, 'a') + "@testnet#2:250/10"},
                 {{"name-length", 0, "From", "its From name is cut to 35 characters"}}),
      type3_case("ASubjectOverItsField", {}, {.subject = std::string(72, 's')},
                 {{"subject-length", 0, "Subject", "its Subject is cut to 71 characters"}}),
      type3_case("AToTextThatIsNoAddress", {}, {.to = "Bob@nowhere"},
                 {{"party-form", 0, "To",
                   "its To text \"Bob@nowhere\" is not an address: the packet's destination "
                   "2:250/20 is written instead"}}),
      type3_case("AFromTextThatNamesNoUser", {}, {.from = "testnet#2:250/10"},
                 {{"party-form", 0, "From",
                   "its From text \"testnet#2:250/10\" names no user: Sysop is written instead"}}),
      type3_case("AToTextOfNeitherInAPacketWithoutTo", no_to, {.to = "Hans"},
                 {{"party-form", 0, "To",
                   "its To text \"Hans\" names no user and is not an address: All and the packet's "
                   "destination, the command line's address, are written instead"}}),
      type3_case("ADateWithoutDigits", {}, {.date = "yesterday"},
                 {{"date-text", 0, "Date", "its date has no digits: it is written as 19 blanks"}}),
      type3_case("ADateThatCarries", {}, {.date = "19901301000000"},
                 {{"date-text", 0, "Date",
                   "its date has a field outside its range, carried into the next: it is written "
                   "as \"Tue  1 Jan 91 00:00\""}}),
      type3_case("ADateBeyondTheYear9999", {}, {.date = "99991231240000"},
                 {{"date-text", 0, "Date",
                   "its date lies outside the years 1 to 9999: it is written as 19 blanks"}}),
      type3_case("AYearThatReadersTakeDifferently", {}, {.date = "20380101000000"},
                 {{"date-year", 0, "Date",
                   "its date's year 2038 is written as 38, which readers of the two-digit year "
                   "take differently outside 1980 to 2037"}}),
      type3_case("AYearOfNoTwoDigits", {}, {.date = "20690101000000"},
                 {{"date-year", 0, "Date",
                   "its date's year 2069 cannot be written in two digits: it is written as 69, "
                   "which reads as 1969"}}),
      {"Type3TextBytesThatDoNotDecode",
       Input::packet,
       undecodable.bytes,
       {{"charset-decode", undecodable.text[0] + 3, "text",
         "1 byte of the text does not decode as \"ASCII\", which its CHRS line names", 1}}},
  };
}

// The findings of `bytes` as lumeno --check finds them, and the status of
// its reading in *status (OUT).
CheckFindings check_file(const std::string& bytes, PacketStatus* status) {
  TempDir dir;
  const std::string path = dir.write("packet", bytes);
  LumenoForm form;
  form.check = true;
  form.silent = true;
  PacketDiagnostics diagnostics;
  CheckFindings kept;
  std::uint64_t count = 0;
  *status = check_packet(form, path.c_str(), diagnostics, &count, &kept);
  EXPECT_EQ(count, kept.size());
  return kept;
}

std::vector<CheckCase> every_case() {
  std::vector<CheckCase> all = cases();
  for (CheckCase& c : packet_cases()) all.push_back(std::move(c));
  return all;
}

CheckFindings run(const CheckCase& c) {
  CheckFindings findings;
  const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
  switch (c.input) {
    case Input::header:
      check_type2_header(
          std::span<const unsigned char, TYPE2_HEADER_SIZE>(bytes, TYPE2_HEADER_SIZE), findings);
      break;
    case Input::record:
      check_packed_message(RECORD_OFFSET, 1, c.bytes, findings);
      break;
    case Input::text: {
      MessageTextChecks checks(c.facts.number != 0 ? c.facts : NETMAIL, TEXT_OFFSET);
      checks.take(c.bytes, findings);
      checks.finish(findings);
      break;
    }
    case Input::cut_text:
      check_text_without_nul(TEXT_OFFSET, 1, TEXT_OFFSET + c.bytes.size(), findings);
      break;
    case Input::end:
      check_packet_end(END_OFFSET, c.bytes, c.behind, findings);
      break;
    case Input::packet: {
      PacketStatus status = PS_OK;
      findings = check_file(c.bytes, &status);
      EXPECT_STATUS(status, c.status);
      break;
    }
  }
  return findings;
}

std::optional<std::uint32_t> message_of(Input input, std::int64_t message) {
  if (message == NO_MESSAGE || (message == THE_INPUTS && input == Input::end)) return std::nullopt;
  if (message == THE_INPUTS) return input == Input::header ? 0 : 1;
  return static_cast<std::uint32_t>(message);
}

class PacketChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PacketChecks, FindWhatTheInputBreaks) {
  const CheckCase& c = GetParam();
  const CheckFindings findings = run(c);
  std::string listed;
  for (const CheckFinding& f : findings) append_finding_line(listed, "packet", f);
  ASSERT_EQ(findings.size(), c.expected.size()) << listed;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    SCOPED_TRACE(c.expected[i].rule);
    const CheckFinding& found = findings[i];
    ASSERT_NE(found.rule, nullptr);
    EXPECT_EQ(found.rule->id, c.expected[i].rule);
    EXPECT_EQ(found.byte, c.expected[i].byte);
    EXPECT_EQ(found.message, message_of(c.input, c.expected[i].message));
    EXPECT_EQ(found.field, c.expected[i].field);
    EXPECT_EQ(found.text, c.expected[i].detail + "; " + std::string(found.rule->asks));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRule, PacketChecks, ::testing::ValuesIn(every_case()),
                         table::CaseName());

TEST(PacketChecksTable, HasACaseForEveryRule) {
  std::set<std::string> shown;
  for (const CheckCase& c : every_case())
    for (const Expected& e : c.expected) shown.insert(e.rule);
  for (const CheckRule& rule : check_rules())
    EXPECT_TRUE(shown.count(std::string(rule.id)) == 1) << rule.id;
}

// A text cut into pieces anywhere, even inside its CRs' lines, gives what it
// gives whole.
TEST(MessageTextChecks, SeeEachLineWholeHoweverThePiecesCutIt) {
  for (const CheckCase& c : cases()) {
    if (c.input != Input::text) continue;
    SCOPED_TRACE(c.name);
    const CheckFindings whole = run(c);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
      CheckFindings cut;
      MessageTextChecks checks(c.facts.number != 0 ? c.facts : NETMAIL, TEXT_OFFSET);
      for (std::size_t from = 0; from < c.bytes.size(); from += piece)
        checks.take(std::string_view(c.bytes).substr(from, piece), cut);
      checks.finish(cut);
      ASSERT_EQ(cut.size(), whole.size()) << piece;
      for (std::size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i].byte, whole[i].byte);
        EXPECT_EQ(cut[i].text, whole[i].text);
      }
    }
  }
}

struct FormCase {
  std::string name;
  std::string header;
  Type2Layout layout;
  std::string reason;
};

class HeaderForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(HeaderForms, SayWhichLayoutAndWhy) {
  const FormCase& c = GetParam();
  const Type2HeaderForm form = type2_header_form(std::span<const unsigned char, TYPE2_HEADER_SIZE>(
      reinterpret_cast<const unsigned char*>(c.header.data()), TYPE2_HEADER_SIZE));
  EXPECT_EQ(form.layout, c.layout);
  EXPECT_EQ(form.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLayout, HeaderForms,
    ::testing::Values(
        FormCase{"TwoTwo", TWO_TWO, Type2Layout::fsc0045,
                 "the word at byte 16 is 2, the sub-version of FSC-0045"},
        FormCase{"TwoPlus", TWO_PLUS, Type2Layout::fsc0048,
                 "the capability word at byte 44 claims type 2+ (bit 0) and its byte-swapped copy "
                 "at byte 40 agrees (FSC-0048)"},
        FormCase{"TwoPlusWithoutItsCopy", with_word(TWO_PLUS, 40, 0), Type2Layout::fts0001,
                 "the word at byte 16 is not 2 (type 2.2), and the capability word at byte 44 "
                 "claims type 2+ but its copy at byte 40 disagrees"},
        FormCase{"Plain", PLAIN, Type2Layout::fts0001,
                 "the word at byte 16 is not 2 (type 2.2), and the capability word at byte 44 "
                 "claims no type 2+ (bit 0)"}),
    table::CaseName());

}  // namespace
