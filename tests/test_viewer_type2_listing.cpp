// Whole listings of type 2 packets by lumeno, its statuses and diagnostics
// for damaged ones, and tarvik refusing them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "type2_bytes.h"

namespace {

using type2::End;
using type2::Message;

const std::string LUMENO = LUMENO_PATH;

std::string count_line(int count) {
  return "\n\n\n ** \"Processed\" " + std::to_string(count) + " msgs\n";
}

const std::string HEADER_22 =
    type2::fsc0045_header({2, 250, 10, 3, "testnet"}, {2, 250, 20, 0, "testnet"}, "SECRET");
const std::string HEADER_22_LISTING =
    "\n\n ** Packet \"p.pkt\":\nFrom: testnet#2:250/10.3\nTo:  testnet#2:250/20\n"
    "Creator: FSC-0045 header, product code 0x00\nPassword: ********\n\nType 2.2";

const Message NETMAIL{250,
                      10,
                      250,
                      20,
                      "Fri  5 Jan 90 08:30",
                      "Bob",
                      "Alice Smith",
                      "Hello",
                      "\x01INTL 1:250/20 2:250/10\r\x01"
                      "FMPT 3\r\x01TOPT 7\r"
                      "\x01MSGID: testnet#2:250/10.3 0001abcd\r"
                      "\x01REPLY: testnet#1:250/20.7 0002\r\x01PRIV\r\x01"
                      "FLAGS:DIR\rHi Bob\r",
                      1};
const std::string NETMAIL_LISTING =
    "\n\n ** Message #1:\n"
    "\nFrom: Alice Smith@testnet#2:250/10.3"
    "\nTo:   Bob@testnet#1:250/20.7"
    "\nDate: 1990/01/05 08:30:00"
    "\nSubj: Hello"
    "\nAttr: Private"
    "\n**Netmail"
    "\nID:   testnet#2:250/10.3 0001abcd"
    "\nRef:  testnet#1:250/20.7 0002"
    "\n"
    "\nINTL 1:250/20 2:250/10\nFMPT 3\nTOPT 7\nPRIV\nFLAGS DIR"
    "\n"
    "Hi Bob\n";

// 70 lines of 63 characters and a CR: 4410 bytes, the end of the first
// chunk of 4096 bytes at the end of a line.
std::string long_text() {
  std::string text;
  for (int i = 0; i < 70; ++i) text += std::string(63, static_cast<char>('a' + i % 26)) + "\r";
  return text;
}

std::string long_text_listing() {
  std::string listed;
  for (int i = 0; i < 70; ++i) listed += std::string(63, static_cast<char>('a' + i % 26)) + "\n";
  return listed;
}

// Where the packet after the netmail message would go on.
const std::size_t AFTER_NETMAIL = HEADER_22.size() + type2::packed(NETMAIL).size();

std::string ends_before_marker(std::size_t offset) {
  return "lumeno: p.pkt: the file ends at byte " + std::to_string(offset) +
         ", before the end marker of the packet\n";
}

std::string damaged(int number, std::size_t offset, const std::string& reason) {
  return "lumeno: p.pkt: message " + std::to_string(number) + " at byte " + std::to_string(offset) +
         ": damaged packed message: " + reason + "\n";
}

struct ListingCase {
  const char* name;
  std::string bytes;
  std::string listing;  // "N" for each error number
  std::string errors;
  int status;
};

const ListingCase LISTING_CASES[] = {
    {"fsc0045_netmail", HEADER_22 + type2::packed(NETMAIL) + type2::END_MARKER,
     HEADER_22_LISTING + NETMAIL_LISTING + count_line(1), "", 9},
    {"fsc0048_conference_mail",
     type2::fsc0048_header({2, 250, 1, 4, ""}, {2, 250, 20, 0, ""}, "", 0x1234, true) +
         type2::packed({250, 1, 250, 20, "Sun 20 Dec 26 10:15", "All", "Dan", "News",
                        "AREA:TESTECHO\r\x01MSGID: 2:250/1.4 5f00aa01\r\x01PID: Foo 1\r"
                        "Hello all\r\x01NOTE: further down\rSEEN-BY: 250/1 250/20\r"
                        "\x01PATH: 250/1\r"}) +
         type2::packed({250, 11, 250, 20, "Mon 21 Dec 26 09:00", "Dan", "Carol", "Re: News",
                        "AREA:TESTECHO\r\x01MSGID: 2:250/11 5f00aa02\r"
                        "\x01REPLY: 2:250/1.4 5f00aa01\rThanks\rSEEN-BY: 250/11 250/20\r"}) +
         type2::END_MARKER,
     "\n\n ** Packet \"p.pkt\":\nFrom: 2:250/1.4\nTo:  2:250/20\n"
     "Creator: FSC-0048 header, product code 0x1234\n\nType 2+"
     "\n\n ** Message #1:\n"
     "\nFrom: Dan@2:250/1.4"
     "\nTo:   All"
     "\nDate: 2026/12/20 10:15:00"
     "\nSubj: News"
     "\nArea: TESTECHO"
     "\nID:   2:250/1.4 5f00aa01"
     "\n"
     "\nPID Foo 1"
     "\n"
     "Hello all\n\x01NOTE: further down\nSEEN-BY: 250/1 250/20\n\x01PATH: 250/1\n"
     "\n\n ** Message #2:\n"
     "\nFrom: Carol@2:250/11"
     "\nTo:   Dan"
     "\nDate: 2026/12/21 09:00:00"
     "\nSubj: Re: News"
     "\nArea: TESTECHO"
     "\nID:   2:250/11 5f00aa02"
     "\nRef:  2:250/1.4 5f00aa01"
     "\n"
     "\n"
     "Thanks\nSEEN-BY: 250/11 250/20\n" +
         count_line(2),
     "", 9},
    {"fts0001_long_text_and_unparsable_date",
     type2::fts0001_header({1, 100, 5, 0, ""}, {1, 100, 6, 0, ""}, "abcdefgh", 0x2A) +
         type2::packed({100, 5, 100, 6, "Yesterday", "Frank", "Eve", "", long_text()}) +
         type2::END_MARKER,
     "\n\n ** Packet \"p.pkt\":\nFrom: 1:100/5\nTo:  1:100/6\n"
     "Creator: FTS-0001 header, product code 0x2A\nPassword: ********\n\nType 2"
     "\n\n ** Message #1:\n"
     "\nFrom: Eve@1:100/5"
     "\nTo:   Frank@1:100/6"
     "\nDate: Yesterday"
     "\n**Netmail"
     "\nID:   "
     "\n"
     "\n" +
         long_text_listing() + count_line(1),
     "", 9},
    // Netmail without address lines goes to the node of its record in the
    // packet's destination zone and domain.
    {"netmail_without_address_lines",
     HEADER_22 +
         type2::packed({250, 10, 250, 30, "Fri  5 Jan 90 08:30", "Carl", "Alice", "Hi",
                        "\x01MSGID: testnet#2:250/10.3 0001abce\rHi Carl\r"}) +
         type2::END_MARKER,
     HEADER_22_LISTING +
         "\n\n ** Message #1:\n"
         "\nFrom: Alice@testnet#2:250/10.3"
         "\nTo:   Carl@testnet#2:250/30"
         "\nDate: 1990/01/05 08:30:00"
         "\nSubj: Hi"
         "\n**Netmail"
         "\nID:   testnet#2:250/10.3 0001abce"
         "\n"
         "\n"
         "Hi Carl\n" +
         count_line(1),
     "", 9},
    // Zero bytes behind the end marker are padding, like the surplus zero
    // byte of tarvik's packet without messages.
    {"zero_padding", HEADER_22 + type2::END_MARKER + type2::zeros(1),
     HEADER_22_LISTING + count_line(0), "", 9},
    {"zones_0_and_zero_padding",
     std::string("\x0a\x00\x14\x00\x00\x00\x00\x00", 8) + type2::zeros(8) +
         std::string("\x02\x00\x02\x00\xfa\x00\xfa\x00", 8) + type2::zeros(40),
     "\n\n ** Packet \"p.pkt\":\nFrom: 0:250/10\nTo:  0:250/20\n"
     "Creator: FSC-0045 header, product code 0x00\n\nType 2.2" +
         count_line(0),
     "", 9},

    // Damaged packets.
    {"header_cut_short", HEADER_22.substr(0, 40), count_line(0) + error_report("Bad pkt header"),
     "lumeno: p.pkt: bad packet header: the file ends at byte 40, inside the 58-byte type 2 "
     "packet header\n",
     4},
    {"header_alone", HEADER_22, HEADER_22_LISTING + count_line(0), ends_before_marker(58), 9},
    {"half_an_end_marker", HEADER_22 + type2::zeros(1), HEADER_22_LISTING + count_line(0),
     ends_before_marker(59), 9},
    {"no_end_marker", HEADER_22 + type2::packed(NETMAIL),
     HEADER_22_LISTING + NETMAIL_LISTING + count_line(1), ends_before_marker(AFTER_NETMAIL), 9},
    {"text_to_the_end_of_the_file",
     HEADER_22 + type2::packed(NETMAIL).substr(0, type2::packed(NETMAIL).size() - 1),
     HEADER_22_LISTING + NETMAIL_LISTING + count_line(1), ends_before_marker(AFTER_NETMAIL - 1), 9},
    {"bytes_behind_the_end_marker", HEADER_22 + type2::END_MARKER + "junk",
     HEADER_22_LISTING + count_line(0),
     "lumeno: p.pkt: the packet ends with its end marker at byte 58; the 4 bytes behind it are "
     "not listed\n",
     9},
    {"message_type_3", HEADER_22 + type2::word(3) + type2::packed(NETMAIL).substr(2),
     HEADER_22_LISTING + count_line(0) + error_report("Bad msg header"),
     damaged(1, 58, "its type is 3, not 2"), 5},
    {"second_message_type_1",
     HEADER_22 + type2::packed(NETMAIL) + type2::word(1) + type2::packed(NETMAIL).substr(2),
     HEADER_22_LISTING + NETMAIL_LISTING + count_line(1) + error_report("Bad msg header"),
     damaged(2, AFTER_NETMAIL, "its type is 1, not 2"), 5},
    {"fixed_fields_cut_short", HEADER_22 + type2::packed(NETMAIL).substr(0, 20),
     HEADER_22_LISTING + count_line(0) + error_report("Bad msg header"),
     damaged(1, 58, "the file ends inside it"), 5},
    {"subject_cut_short", HEADER_22 + type2::packed(NETMAIL).substr(0, 34 + 4 + 12 + 3),
     HEADER_22_LISTING + count_line(0) + error_report("Bad msg header"),
     damaged(1, 58, "the file ends inside it"), 5},
    {"addressee_without_nul",
     HEADER_22 + type2::packed({250, 10, 250, 20, "", std::string(36, 'B'), "A", "", ""}) +
         type2::END_MARKER,
     HEADER_22_LISTING + count_line(0) + error_report("Bad msg header"),
     damaged(1, 58, "the addressee's name without its NUL within 36 bytes"), 5},
    {"sender_without_nul",
     HEADER_22 + type2::packed({250, 10, 250, 20, "", "B", std::string(40, 'A'), "", ""}) +
         type2::END_MARKER,
     HEADER_22_LISTING + count_line(0) + error_report("Bad msg header"),
     damaged(1, 58, "the sender's name without its NUL within 36 bytes"), 5},
    {"subject_without_nul",
     HEADER_22 + type2::packed({250, 10, 250, 20, "", "B", "A", std::string(72, 's'), ""}) +
         type2::END_MARKER,
     HEADER_22_LISTING + count_line(0) + error_report("Bad msg header"),
     damaged(1, 58, "the subject without its NUL within 72 bytes"), 5},
};

class Type2Listing : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(Type2Listing, ListsEachPacketWhole) {
  for (const ListingCase& c : LISTING_CASES) {
    SCOPED_TRACE(c.name);
    dir_.write("p.pkt", c.bytes);
    const ProgramRun run = run_program(LUMENO, {"p.pkt"}, {.directory = dir_.path()});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(without_errno(run.output), c.listing) << "got:\n"
                                                    << hex_dump(run.output) << "\nwanted:\n"
                                                    << hex_dump(c.listing);
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST_F(Type2Listing, ThroughAPipeAsFromTheFile) {
  // Longer than one read from the pipe, and with a text over 4096 bytes.
  std::string packet = HEADER_22;
  for (int i = 0; i < 40; ++i)
    packet += type2::packed({250, 10, 250, 20, "Fri  5 Jan 90 08:30", "Bob", "Alice",
                             "part " + std::to_string(i), "\x01MSGID: a 1\r" + long_text()});
  packet += type2::END_MARKER;
  dir_.write("p.pkt", packet);
  const ProgramRun from_file = run_program(LUMENO, {"p.pkt"}, {.directory = dir_.path()});
  const ProgramRun from_pipe =
      run_program(LUMENO, {"-"}, {.directory = dir_.path(), .standard_input = packet});
  EXPECT_EQ(from_pipe.exit_status, 9);
  EXPECT_EQ(from_pipe.errors, "");
  const std::string file_header = "\n\n ** Packet \"p.pkt\":";
  const std::string pipe_header = "\n\n ** Packet \"-\":";
  ASSERT_EQ(from_file.output.substr(0, file_header.size()), file_header);
  EXPECT_EQ(from_pipe.output, pipe_header + from_file.output.substr(file_header.size()));
  EXPECT_NE(from_file.output.find("Subj: part 39"), std::string::npos);
}

TEST_F(Type2Listing, QuietLeavesOutWarningsNotFailures) {
  dir_.write("p.pkt", HEADER_22 + type2::END_MARKER + "junk");
  for (const char* quiet : {"-q", "--quiet"}) {
    ProgramRun run = run_program(LUMENO, {quiet, "p.pkt"}, {.directory = dir_.path()});
    EXPECT_EQ(run.exit_status, 9);
    EXPECT_EQ(run.errors, "");
  }
  dir_.write("p.pkt", HEADER_22 + type2::word(3) + type2::packed(NETMAIL).substr(2));
  const ProgramRun run = run_program(LUMENO, {"-q", "p.pkt"}, {.directory = dir_.path()});
  EXPECT_EQ(run.exit_status, 5);
  EXPECT_EQ(run.errors, damaged(1, 58, "its type is 3, not 2"));
}

TEST_F(Type2Listing, ShortFilesWithoutTheTypeWordAreNotPackets) {
  for (const std::string& bytes :
       {std::string(19, '\0'), HEADER_22.substr(0, 18), std::string(60, 'x')}) {
    dir_.write("p.pkt", bytes);
    const ProgramRun run = run_program(LUMENO, {"p.pkt"}, {.directory = dir_.path()});
    EXPECT_EQ(run.exit_status, 6);
    EXPECT_EQ(without_errno(run.output), count_line(0) + error_report("Not a type 3 ASCII pkt"));
  }
}

TEST_F(Type2Listing, TarvikConvertsOnlyType3Packets) {
  dir_.write("p.pkt", HEADER_22 + type2::packed(NETMAIL) + type2::END_MARKER);
  const ProgramRun run = run_program(TARVIK_PATH, {"p.pkt", "out.pkt", "testnet#2:250/20"},
                                     {.directory = dir_.path()});
  EXPECT_EQ(run.exit_status, 6);
  EXPECT_EQ(without_errno(run.output), tarvik_banner("p.pkt", "out.pkt") + tarvik_count_line(0) +
                                           error_report("Not a type 3 ASCII pkt"));
  EXPECT_EQ(run.errors,
            "tarvik: p.pkt: not a type 3 ASCII packet: it looks like a type 2 packet (version 2 "
            "in its binary header)\n");
  struct stat info {};
  EXPECT_NE(stat((dir_.path() + "/out.pkt").c_str(), &info), 0) << "no output is made";
}

}  // namespace

// --- packets in the shapes that peers write --------------------------------

// A type 2+ packet of a point, 2:250/20.9, that forwards conference mail:
// its node's net and node stand in every record.
const std::string FORWARDER_HEADER =
    type2::fsc0048_header({2, 250, 20, 9, ""}, {2, 250, 30, 0, ""}, "");

std::string forwarder_listing(const std::string& messages, int count) {
  return "\n\n ** Packet \"p.pkt\":\nFrom: 2:250/20.9\nTo:  2:250/30\n"
         "Creator: FSC-0048 header, product code 0x1234\n\nType 2+" +
         messages + count_line(count);
}

// The listing of a message to All in ECHO, whose text is listed in lines
// of up to 80 characters.
std::string echo_listing(int number, const std::string& from, const std::string& date,
                         const std::string& attr, const std::string& id, const std::string& text) {
  return "\n\n ** Message #" + std::to_string(number) + ":\n\nFrom: " + from +
         "\nTo:   All\nDate: " + date + "\nSubj: Hi" + attr + "\nArea: ECHO\nID:   " + id + "\n\n" +
         text;
}

Message echo(const std::string& from, const std::string& date, const std::string& leading,
             const std::string& text, std::uint16_t attribute = 0) {
  return {250, 20, 250, 30, date, "All", from, "Hi", "AREA:ECHO\r" + leading + text, attribute};
}

TEST_F(Type2Listing, PacketsAsPeersWriteThem) {
  const std::string origin =
      " * Origin: Alice's BBS (2:250/10)\rSEEN-BY: 250/10 250/20\r"
      "\x01PATH: 250/10 250/20\r";
  const std::string origin_listed =
      " * Origin: Alice's BBS (2:250/10)\nSEEN-BY: 250/10 250/20\n\x01PATH: 250/10 250/20\n";
  const std::string packet =
      FORWARDER_HEADER +
      type2::packed(echo("Alice", "05 Jan 27  09:20:30", "\x01MSGID: 2:250/10.1 5\r",
                         "Text\r" + origin, 0x0181)) +
      type2::packed(
          echo("Bob", "Tue  5 Jan 27 09:20", "\x01MSGID: 2:250/11@fidonet 6\r", "Text\r")) +
      type2::packed(
          echo("Carol", "05 Jan 27  09:20:30", "\x01MSGID: <x@y> 7\r", "Text\r", 0xFFFF)) +
      type2::packed(echo("Dan", "05 Jan 27  09:20:30", "\x01MSGID:  8\r", "Text\r", 0x0400)) +
      type2::END_MARKER;
  const std::string messages =
      // The Origin line names the author, not the MSGID, nor the record.
      echo_listing(1, "Alice@2:250/10", "2027/01/05 09:20:30", "\nAttr: Private KillSent Local",
                   "2:250/10.1 5", "Text\n" + origin_listed) +
      // No Origin line: the MSGID; the weekday form has no seconds.
      echo_listing(2, "Bob@fidonet#2:250/11", "2027/01/05 09:20:00", "", "2:250/11@fidonet 6",
                   "Text\n") +
      // Neither names the author: the record, with the point of the packet's
      // origin where net and node are the packet's.
      echo_listing(3, "Carol@2:250/20.9", "2027/01/05 09:20:30",
                   "\nAttr: Private Crash Received Sent FileAttached InTransit Orphan KillSent "
                   "Local HoldForPickup Bit10 FileRequest ReturnReceiptRequest IsReturnReceipt "
                   "AuditRequest FileUpdateRequest",
                   "<x@y> 7", "Text\n") +
      // An ID with a leading blank stands behind the From address.
      echo_listing(4, "Dan@2:250/20.9", "2027/01/05 09:20:30", "\nAttr: Bit10", "2:250/20.9 8",
                   "Text\n");
  dir_.write("p.pkt", packet);
  const ProgramRun run = run_program(LUMENO, {"p.pkt"}, {.directory = dir_.path()});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, forwarder_listing(messages, 4));
}

// The Origin line is read where the text ends within 64 KiB behind its
// leading lines, from a file and from a pipe alike; a longer text's author
// comes from its MSGID.
TEST_F(Type2Listing, OriginLineWithinTheLookAhead) {
  const std::string origin = "\r * Origin: x (2:250/10)";
  for (const std::size_t size : {std::size_t{4095}, std::size_t{4096}, std::size_t{65535},
                                 std::size_t{65536}, std::size_t{200000}}) {
    SCOPED_TRACE(size);
    // Lines of 63 characters and a CR, the Origin line last; `size` bytes.
    std::string text;
    while (text.size() + 64 <= size - origin.size()) text.append(63, 'w').append(1, '\r');
    text.append(size - origin.size() - text.size(), 'v').append(origin);
    ASSERT_EQ(text.size(), size);
    std::string packet = FORWARDER_HEADER;
    packet
        .append(
            type2::packed(echo("Alice", "05 Jan 27  09:20:30", "\x01MSGID: 2:250/11 5\r", text)))
        .append(type2::END_MARKER);
    dir_.write("p.pkt", packet);
    const ProgramRun from_file = run_program(LUMENO, {"p.pkt"}, {.directory = dir_.path()});
    const ProgramRun from_pipe =
        run_program(LUMENO, {"-"}, {.directory = dir_.path(), .standard_input = packet});
    const std::string from = size < 65536 ? "\nFrom: Alice@2:250/10\n" : "\nFrom: Alice@2:250/11\n";
    EXPECT_NE(from_file.output.find(from), std::string::npos);
    EXPECT_NE(from_pipe.output.find(from), std::string::npos);
    EXPECT_EQ(from_file.exit_status, 9);
    EXPECT_EQ(from_pipe.exit_status, 9);
  }
}
