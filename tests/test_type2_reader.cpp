// The type 2 reader: the records that the processing loop hands to the
// hooks for type 2 packets written byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "packet_files.h"
#include "packet_loop.h"
#include "type2_bytes.h"
#include "type2_header.h"

namespace {

using type2::End;
using type2::Message;

std::string shown(const Text& text) { return text ? *text : "-"; }

std::string shown(const ExtensionLine* line) {
  std::string out = "[";
  for (; line != nullptr; line = line->next.get()) {
    out += line->name + (line->value ? " " + *line->value : "");
    if (line->next) out += "|";
  }
  return out + "]";
}

// What the hooks receive, one text per packet header and per message.
struct Records {
  std::string packet;
  std::vector<std::string> messages;
  int reject = 0;  // 1-based number of the message that the filter rejects
  int filtered = 0;
};

Records& records(void* context) { return *static_cast<Records*>(context); }

std::int16_t record_packet(void* context, const char*, const PacketHeader* header,
                           PacketStatus* status) {
  records(context).packet = "from=" + shown(header->from) + " to=" + shown(header->to) +
                            " creator=" + shown(header->creator) +
                            " password=" + shown(header->password) +
                            " area=" + shown(header->area) + " " + shown(header->extensions.get());
  *status = PS_OK;
  return 0;
}

std::int16_t record_filter(void* context, const MessageHeader*, PacketStatus* status) {
  *status = PS_OK;
  Records& r = records(context);
  return ++r.filtered == r.reject ? 1 : 0;
}

std::string chunk(const char* text, std::int16_t length) {
  std::string bytes(text, static_cast<std::size_t>(length));
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

// The date that the date field stands for, as a type 3 date text; the
// field as it stands where it reads as no date.
std::string shown_date(const MessageHeader& m) {
  if (!m.type2.date) return shown(m.date);
  const PacketCalendar& c = *m.type2.date;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return digits;
}

std::int16_t record_start(void* context, const PacketHeader*, const MessageHeader* m, char* text,
                          std::int16_t length, PacketStatus* status) {
  records(context).messages.push_back(
      "from=" + shown(m->from) + " to=" + shown(m->to) + " subject=" + shown(m->subject) +
      " date=" + shown_date(*m) + " area=" + shown(m->area) + " id=" + shown(m->id) +
      " ref=" + shown(m->ref) + " " + shown(m->extensions.get()) +
      (m->attribute != 0 ? " attr=" + std::to_string(m->attribute) : "") +
      " text=" + chunk(text, length));
  *status = PS_OK;
  return 0;
}

std::int16_t record_text(void* context, const PacketHeader*, const MessageHeader*, char* text,
                         std::int16_t length, PacketStatus* status) {
  records(context).messages.back() += "+" + chunk(text, length);
  *status = PS_OK;
  return 0;
}

constexpr PacketHooks HOOKS{record_packet, record_filter, record_start, record_text, nullptr};

const End ORIGIN{2, 250, 10, 3, "testnet"};
const End DESTINATION{2, 250, 20, 0, "testnet"};
const std::string HEADER_22 = type2::fsc0045_header(ORIGIN, DESTINATION, "SECRET");
const std::string DATE = "Fri  5 Jan 90 08:30";

class Type2Reader : public ::testing::Test {
 protected:
  std::int32_t run(const std::string& bytes) {
    const std::string path = dir_.write("p.pkt", bytes);
    PacketDiagnostics silent;
    return pkt_process_with(HOOKS, &records_, path.c_str(), &status_, silent,
                            PacketFormats::type3_and_type2);
  }
  // The record of the only message of a 2.2 packet from ORIGIN to
  // DESTINATION.
  std::string message_record(const Message& message) {
    EXPECT_EQ(run(HEADER_22 + type2::packed(message) + type2::END_MARKER), 1);
    EXPECT_EQ(status_, PS_END_OF_PKT);
    return records_.messages.empty() ? "" : records_.messages[0];
  }

  TempDir dir_;
  Records records_;
  PacketStatus status_ = PS_OK;
};

struct HeaderCase {
  const char* name;
  std::string header;
  std::string record;
};

const HeaderCase HEADER_CASES[] = {
    {"fsc0045", HEADER_22,
     "from=testnet#2:250/10.3 to=testnet#2:250/20 creator=FSC-0045 header, product code 0x00 "
     "password=SECRET area=- [Type 2.2]"},
    {"fsc0045_full_fields",
     type2::fsc0045_header({1, 65535, 0, 65535, "abcdefgh"}, {65535, 1, 65535, 1, "x"}, "abcdefgh",
                           0xFE),
     "from=abcdefgh#1:65535/0.65535 to=x#65535:1/65535.1 creator=FSC-0045 header, product code "
     "0xFE password=abcdefgh area=- [Type 2.2]"},
    {"fsc0048_point_in_aux_net",
     type2::fsc0048_header({2, 250, 1, 4, ""}, {3, 300, 20, 5, ""}, "", 0x1234, true),
     "from=2:250/1.4 to=3:300/20.5 creator=FSC-0048 header, product code 0x1234 password=- "
     "area=- [Type 2+]"},
    {"fsc0048", type2::fsc0048_header({2, 250, 1, 0, ""}, {2, 250, 20, 0, ""}, "pw", 0x00AB),
     "from=2:250/1 to=2:250/20 creator=FSC-0048 header, product code 0x00AB password=pw area=- "
     "[Type 2+]"},
    {"fts0001", type2::fts0001_header({1, 100, 5, 0, ""}, {1, 100, 6, 0, ""}, "", 0x2A),
     "from=1:100/5 to=1:100/6 creator=FTS-0001 header, product code 0x2A password=- area=- "
     "[Type 2]"},
};

TEST_F(Type2Reader, ReadsEachHeaderLayout) {
  for (const HeaderCase& c : HEADER_CASES) {
    SCOPED_TRACE(c.name);
    records_ = Records{};
    EXPECT_EQ(run(c.header + type2::END_MARKER), 0);
    EXPECT_EQ(status_, PS_END_OF_PKT);
    EXPECT_EQ(records_.packet, c.record);
  }
}

TEST_F(Type2Reader, CapabilityWordMustMatchItsCopy) {
  // A type 2+ header whose copy of the capability word differs is read in
  // the plain layout: the zones at 34 and 36, no points.
  std::string header = type2::fsc0048_header({2, 250, 1, 4, ""}, {3, 300, 20, 5, ""}, "");
  header[41] = '\x03';
  run(header + type2::END_MARKER);
  EXPECT_EQ(records_.packet,
            "from=2:250/1 to=3:300/20 creator=FTS-0001 header, product code 0x34 password=- "
            "area=- [Type 2]");
}

TEST_F(Type2Reader, Type2PlusZonesAndAuxiliaryNet) {
  // Zones 0 at 46 and 48 leave those at 34 and 36; an origin net of 65535
  // stays without an auxiliary net.
  std::string header = type2::fsc0048_header({2, 250, 1, 4, ""}, {3, 300, 20, 5, ""}, "");
  header.replace(46, 4, type2::zeros(4));
  header.replace(20, 2, type2::word(65535));
  run(header + type2::END_MARKER);
  EXPECT_EQ(records_.packet,
            "from=2:65535/1.4 to=3:300/20.5 creator=FSC-0048 header, product code 0x1234 "
            "password=- area=- [Type 2+]");
}

struct MessageCase {
  const char* name;
  Message message;
  std::string record;
};

const MessageCase MESSAGE_CASES[] = {
    {"netmail_with_address_lines",
     {250, 10, 250, 20, DATE, "Bob", "Alice Smith", "Hello",
      "\x01INTL 1:250/20 2:250/10\r\x01"
      "FMPT 3\r\x01TOPT 7\r\x01MSGID: testnet#2:250/10.3 "
      "0001abcd\r\x01REPLY: testnet#1:250/20.7 0002\r\x01PRIV\r\x01"
      "FLAGS:DIR\rHi Bob\r",
      1},
     "from=Alice Smith@testnet#2:250/10.3 to=Bob@testnet#1:250/20.7 subject=Hello "
     "date=19900105083000 area=- id=testnet#2:250/10.3 0001abcd ref=testnet#1:250/20.7 0002 "
     "[INTL 1:250/20 2:250/10|FMPT 3|TOPT 7|PRIV|FLAGS DIR] attr=1 text=Hi Bob\r"},
    // With an INTL line a missing FMPT means point 0, even from the
    // packet's own node.
    {"intl_without_points",
     {250, 10, 250, 20, DATE, "Bob", "Alice", "", "\x01INTL 2:250/20 2:250/10\rHi"},
     "from=Alice@testnet#2:250/10 to=Bob@testnet#2:250/20 subject=- date=19900105083000 "
     "area=- id=- ref=- [INTL 2:250/20 2:250/10] text=Hi"},
    // Without address lines: the packet's zones, and its points where the
    // record's net and node are the packet's.
    {"packet_zones_and_points",
     {250, 10, 250, 20, DATE, "Bob", "Alice", "s", "Hi"},
     "from=Alice@testnet#2:250/10.3 to=Bob@testnet#2:250/20 subject=s date=19900105083000 "
     "area=- id=- ref=- [] text=Hi"},
    {"other_nodes_get_no_point",
     {250, 11, 251, 20, DATE, "Bob", "Alice", "s", "Hi"},
     "from=Alice@testnet#2:250/11 to=Bob@testnet#2:251/20 subject=s date=19900105083000 "
     "area=- id=- ref=- [] text=Hi"},
    {"address_lines_in_lower_case",
     {250, 10, 300, 1, DATE, "Bob", "Alice", "s",
      "\x01intl 3:300/1 2:250/10\r\x01"
      "fmpt 9  \r\x01Topt x\rHi"},
     "from=Alice@testnet#2:250/10.9 to=Bob@testnet#3:300/1 subject=s date=19900105083000 "
     "area=- id=- ref=- [intl 3:300/1 2:250/10|fmpt 9  |Topt x] text=Hi"},
    {"intl_that_does_not_parse",
     {250, 10, 300, 1, DATE, "Bob", "Alice", "s", "\x01INTL 3:300 2:250/10\rHi"},
     "from=Alice@testnet#2:250/10.3 to=Bob@testnet#2:300/1 subject=s date=19900105083000 "
     "area=- id=- ref=- [INTL 3:300 2:250/10] text=Hi"},
    // Control lines further down, SEEN-BY and PATH stay part of the text; a
    // second MSGID line is an additional line.
    {"conference_mail",
     {250, 10, 250, 20, DATE, "All", "Alice", "News",
      "AREA:  TESTECHO\r\x01MSGID: a 1\r\x01MSGID: b 2\r\x01PID: Foo 1\rHello\r\x01NOTE x\r"
      "SEEN-BY: 250/10 250/20\r\x01PATH: 250/10\r"},
     "from=Alice@testnet#2:250/10.3 to=All subject=News date=19900105083000 "
     "area=TESTECHO id=a 1 ref=- [MSGID b 2|PID Foo 1] text=Hello\r\x01NOTE x\r"
     "SEEN-BY: 250/10 250/20\r\x01PATH: 250/10\r"},
    {"area_line_only_first",
     {250, 10, 250, 20, DATE, "All", "Alice", "", "\x01MSGID: a 1\rAREA:X\rtext"},
     "from=Alice@testnet#2:250/10.3 to=All@testnet#2:250/20 subject=- date=19900105083000 "
     "area=- id=a 1 ref=- [] text=AREA:X\rtext"},
    {"control_line_without_name_stays",
     {250, 10, 250, 20, DATE, "Bob", "Alice", "", "\x01MSGID: a 1\r\x01: x\rHi"},
     "from=Alice@testnet#2:250/10.3 to=Bob@testnet#2:250/20 subject=- date=19900105083000 "
     "area=- id=a 1 ref=- [] text=\x01: x\rHi"},
    {"leading_lines_up_to_the_nul",
     {250, 10, 250, 20, DATE, "Bob", "Alice", "", "\x01MSGID: a 1\r\x01PRIV"},
     "from=Alice@testnet#2:250/10.3 to=Bob@testnet#2:250/20 subject=- date=19900105083000 "
     "area=- id=a 1 ref=- [PRIV] text="},
    {"names_and_subject_empty",
     {250, 10, 250, 20, DATE, "", "", "", ""},
     "from=@testnet#2:250/10.3 to=@testnet#2:250/20 subject=- date=19900105083000 area=- id=- "
     "ref=- [] text="},
    {"date_of_this_century",
     {250, 10, 250, 20, "Sun 20 Dec 26 10:15", "B", "A", "", ""},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=20261220101500 area=- "
     "id=- ref=- [] text="},
    {"date_that_does_not_parse",
     {250, 10, 250, 20, "Yesterday", "B", "A", "", ""},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=Yesterday area=- id=- "
     "ref=- [] text="},
    {"date_empty",
     {250, 10, 250, 20, "", "B", "A", "", ""},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=- area=- id=- ref=- [] "
     "text="},
    // The seconds form keeps its seconds; blanks may follow it.
    {"date_with_seconds",
     {250, 10, 250, 20, "05 Jan 27  09:20:30", "B", "A", "", ""},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=20270105092030 area=- "
     "id=- ref=- [] text="},
    {"date_with_seconds_and_blanks",
     {250, 10, 250, 20, "31 Dec 99  23:59:59 ", "B", "A", "", ""},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=19991231235959 area=- "
     "id=- ref=- [] text="},
    {"date_with_seconds_out_of_range",
     {250, 10, 250, 20, "31 Dec 99  23:59:61", "B", "A", "", ""},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=19991231235900 area=- "
     "id=- ref=- [] text="},
    // MSGID and REPLY values: all behind "NAME: " (or "NAME "), a leading
    // blank kept; other values behind all blanks.
    {"id_and_ref_with_a_leading_blank",
     {250, 10, 250, 20, DATE, "B", "A", "",
      "\x01MSGID:  0001\r\x01REPLY:  00010000\r\x01PID:  x\rHi"},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=19900105083000 area=- "
     "id= 0001 ref= 00010000 [PID x] text=Hi"},
    {"id_and_ref_without_colon_or_blank",
     {250, 10, 250, 20, DATE, "B", "A", "", "\x01MSGID 2:250/10 1\r\x01REPLY:2:250/20 2\rHi"},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=19900105083000 area=- "
     "id=2:250/10 1 ref=2:250/20 2 [] text=Hi"},
    // The attribute word as the record has it.
    {"attribute_word",
     {250, 10, 250, 20, DATE, "B", "A", "", "Hi", 0x8181},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=19900105083000 area=- "
     "id=- ref=- [] attr=33153 text=Hi"},
    // Conference mail forwarded by the packet's node: the author's address
    // from the last Origin line, in its last parentheses, else the MSGID's.
    {"conference_mail_with_origin_line",
     {250, 10, 250, 20, DATE, "All", "Bob", "",
      "AREA:ECHO\r\x01MSGID: 2:250/11 1\rHi\r * Origin: old (2:1/1)\r"
      " * Origin: Bob's (home) BBS (3:300/30.4)\rSEEN-BY: 250/10\r\x01PATH: 250/10\r"},
     "from=Bob@testnet#3:300/30.4 to=All subject=- date=19900105083000 "
     "area=ECHO id=2:250/11 1 ref=- [] text=Hi\r * Origin: old (2:1/1)\r"
     " * Origin: Bob's (home) BBS (3:300/30.4)\rSEEN-BY: 250/10\r\x01PATH: 250/10\r"},
    {"conference_mail_with_domain_in_origin_line",
     {250, 10, 250, 20, DATE, "All", "Bob", "",
      "AREA:ECHO\rHi\r * Origin: x ( 2:250/11@fidonet.org )"},
     "from=Bob@fidonet#2:250/11 to=All subject=- date=19900105083000 "
     "area=ECHO id=- ref=- [] text=Hi\r * Origin: x ( 2:250/11@fidonet.org )"},
    {"conference_mail_with_msgid_only",
     {250, 10, 250, 20, DATE, "All", "Bob", "",
      "AREA:ECHO\r\x01MSGID: othernet#2:250/11 1\rHi\r* Origin: not one (2:1/1)\r"},
     "from=Bob@othernet#2:250/11 to=All subject=- date=19900105083000 "
     "area=ECHO id=othernet#2:250/11 1 ref=- [] text=Hi\r* Origin: not one (2:1/1)\r"},
    {"conference_mail_whose_origin_line_has_no_address",
     {250, 10, 250, 20, DATE, "All", "Bob", "",
      "AREA:ECHO\r\x01MSGID: 2:250/11 1\rHi\r * Origin: x (2:1/1)\r * Origin: none (x)\r"},
     "from=Bob@testnet#2:250/11 to=All subject=- date=19900105083000 "
     "area=ECHO id=2:250/11 1 ref=- [] text=Hi\r * Origin: x (2:1/1)\r * Origin: none (x)\r"},
    // Netmail keeps the record's address, whatever its text says.
    {"netmail_with_origin_line",
     {250, 10, 250, 20, DATE, "Bob", "Alice", "",
      "\x01MSGID: 2:250/11 1\rHi\r * Origin: x (2:1/1)\r"},
     "from=Alice@testnet#2:250/10.3 to=Bob@testnet#2:250/20 subject=- date=19900105083000 "
     "area=- id=2:250/11 1 ref=- [] text=Hi\r * Origin: x (2:1/1)\r"},
    // A date field of all 20 bytes, without its NUL.
    {"date_without_nul",
     {250, 10, 250, 20, "05 Jan 90  08:30:00x", "B", "A", "", ""},
     "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=19900105083000 area=- "
     "id=- ref=- [] text="},
};

TEST_F(Type2Reader, FillsTheMessageRecords) {
  for (const MessageCase& c : MESSAGE_CASES) {
    SCOPED_TRACE(c.name);
    records_ = Records{};
    EXPECT_EQ(message_record(c.message), c.record);
  }
}

TEST_F(Type2Reader, LongLeadingLinesStayInTheText) {
  // A control line of TYPE2_LEADING_LINE_MAX characters is taken, a longer
  // one ends the leading lines.
  const std::string longest = "\x01" + std::string(1023, 'k');
  const std::string longer = "\x01" + std::string(1024, 'k');
  EXPECT_EQ(message_record({250, 10, 250, 20, DATE, "B", "A", "",
                            longest + "\r" + longer + "\r\x01PID: x\rHi"}),
            "from=A@testnet#2:250/10.3 to=B@testnet#2:250/20 subject=- date=19900105083000 "
            "area=- id=- ref=- [" +
                std::string(1023, 'k') + "] text=" + longer + "\r\x01PID: x\rHi");
}

TEST_F(Type2Reader, LeadingLinesHoldAtMost64KiB) {
  // 11 bytes a line: 5957 lines fit in 65536 bytes, the 5958th stays.
  std::string lines;
  for (int i = 0; i < 6000; ++i) lines += "\x01PID: " + std::to_string(1000 + i) + "\r";
  run(HEADER_22 + type2::packed({250, 10, 250, 20, DATE, "B", "A", "", lines + "end"}) +
      type2::END_MARKER);
  ASSERT_EQ(records_.messages.size(), 1u);
  const std::string& record = records_.messages[0];
  EXPECT_NE(record.find("|PID 6956] text=\x01PID: 6957\r"), std::string::npos);
  EXPECT_EQ(record.substr(record.size() - 4), "\rend");
  EXPECT_EQ(std::count(record.begin(), record.end(), '|'), 5956);
}

TEST_F(Type2Reader, TextOverSeveralChunks) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += std::string(63, static_cast<char>('a' + i % 26)) + "\r";
  const std::string leading = "AREA:ECHO\r\x01MSGID: a 1\r";
  EXPECT_EQ(message_record({250, 10, 250, 20, DATE, "B", "A", "", leading + text}),
            "from=A@testnet#2:250/10.3 to=B subject=- date=19900105083000 "
            "area=ECHO id=a 1 ref=- [] text=" +
                text.substr(0, 4096) + "+" + text.substr(4096));
}

TEST_F(Type2Reader, FilterSkipsAMessageAndTheNextIsRead) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += std::string(4000, 'x') + "\r";
  records_.reject = 1;
  EXPECT_EQ(
      run(HEADER_22 + type2::packed({250, 10, 250, 20, DATE, "B", "A", "one", text}) +
          type2::packed({250, 10, 250, 20, DATE, "B", "A", "two", "second"}) + type2::END_MARKER),
      1);
  EXPECT_EQ(status_, PS_END_OF_PKT);
  ASSERT_EQ(records_.messages.size(), 1u);
  EXPECT_NE(records_.messages[0].find("subject=two"), std::string::npos);
}

TEST_F(Type2Reader, OnlyTheListersLoopReadsType2) {
  const std::string path =
      dir_.write("p.pkt", HEADER_22 + type2::packed({250, 10, 250, 20, DATE, "B", "A", "", ""}) +
                              type2::END_MARKER);
  EXPECT_EQ(pkt_process_with(HOOKS, &records_, path.c_str(), &status_), 0);
  EXPECT_EQ(status_, PS_NOT_TYPE3);
  EXPECT_EQ(records_.packet, "");
}

struct StartCase {
  const char* name;
  std::string bytes;
  bool type2;
};

std::string with_word_at_18(std::string bytes, std::uint16_t value) {
  bytes.replace(18, 2, type2::word(value));
  return bytes;
}

const StartCase START_CASES[] = {
    {"type2", with_word_at_18(std::string(60, 'a'), 2), true},
    {"twenty_bytes", with_word_at_18(std::string(20, 'a'), 2), true},
    {"nineteen_bytes", std::string(18, 'a') + "\x02", false},
    {"other_word", with_word_at_18(std::string(60, 'a'), 0x0102), false},
    {"signature_line", with_word_at_18("3ASCII\r" + std::string(53, 'a'), 2), false},
    {"signature_ended_by_nul", with_word_at_18("3ASCII" + std::string(54, '\0'), 2), false},
    {"longer_first_line", with_word_at_18("3ASCIIX\r" + std::string(52, 'a'), 2), true},
    {"signature_in_other_case", with_word_at_18("3ascii\r" + std::string(53, 'a'), 2), true},
};

TEST(Type2Start, IsTheWordAt18UnlessTheFileIsType3) {
  for (const StartCase& c : START_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        pkt_starts_type2(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
        c.type2);
  }
}

}  // namespace
