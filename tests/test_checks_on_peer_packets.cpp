// lumeno --check over the packets that real writers write: tarvik's own
// with the type 2.2 header and with the type 2+ header of --2plus,
// crashmail's when it forwards conference mail to a downlink and when it
// routes netmail, and ifgate's when ifmail gates mail and ifnews gates
// news. What is found in each is what the packet breaks, and nothing else.
// A writer that is not installed (or ifgate's setuid ifmail where the test
// may not run it) skips its test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "type3_bytes.h"

namespace {

const std::string TARVIK = TARVIK_PATH;
const std::string LUMENO = LUMENO_PATH;

// A finding as the tests expect it: "byte message field rule".
std::string found(std::uint64_t byte, std::optional<std::uint32_t> message, std::string_view field,
                  std::string_view rule) {
  return std::to_string(byte) + " " + (message ? std::to_string(*message) : "-") + " " +
         std::string(field) + " " + std::string(rule);
}

// What lumeno --check finds in a packet: each finding as found() gives it,
// and the compiler form of them all, for a failure's report.
struct Checked {
  std::vector<std::string> found;
  std::string listed;
};

Checked check(const std::string& packet) {
  TempDir dir;
  const std::string path = dir.write("packet.pkt", packet);
  Checked checked;
  const ProgramRun json = run_program(LUMENO, {"--check", "--json", path});
  EXPECT_EQ(json.errors, "");
  std::istringstream lines(json.output);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json object = nlohmann::json::parse(line);
    if (object.at("record") != "finding") continue;
    const nlohmann::json& message = object.at("message");
    checked.found.push_back(found(
        object.at("byte"), message.is_null() ? std::nullopt : std::optional<std::uint32_t>(message),
        object.at("field").get<std::string>(), object.at("rule").get<std::string>()));
  }
  checked.listed = run_program(LUMENO, {"--check", path}).output;
  // The status tells of findings.
  EXPECT_EQ(json.exit_status, checked.found.empty() ? 9 : 10) << checked.listed;
  return checked;
}

// Where `part` begins in `bytes`, which must hold it.
std::uint64_t offset_of(const std::string& bytes, const std::string& part) {
  const std::size_t at = bytes.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  return at;
}

// The offset of the NUL that ends the text in which `part` stands.
std::uint64_t text_end_of(const std::string& bytes, const std::string& part) {
  return bytes.find('\0', offset_of(bytes, part));
}

// --- tarvik's packets ------------------------------------------------------

// A netmail with a point's address lines, conference mail with its Origin
// line, and conference mail whose type 3 packet gives it an ID of one digit
// and no Origin line: what tarvik writes of that, it carries.
const std::vector<type3::Message> MESSAGES = {
    {"Alice Smith@testnet#2:250/10",
     "Bob Jones@testnet#2:250/20.7",
     "Meeting",
     "19900105083000",
     "",
     " 0001abcd",
     "",
     {"PRIV", "TZUTC 0100"},
     "Hi Bob,\rsee you on Friday.\r"},
    {"Carol Reed@testnet#2:250/10",
     "",
     "Welcome",
     "20261220101500",
     "TESTAREA",
     "testnet#2:250/10 5f3a0c12",
     "testnet#2:250/11 0001abcd",
     {"CHRS LATIN-1 2"},
     "Welcome to the test area.\r * Origin: Test system (2:250/10)\r"},
    {"Dave@testnet#2:250/11",
     "",
     "A short one",
     "20261220101600",
     "TESTAREA",
     "testnet#2:250/11 1",
     "",
     {},
     "Hi all.\r"},
    {"Ivy@othernet#1:105/42.1",
     "Pat@testnet#2:250/20",
     "From another zone",
     "20000101000000",
     "",
     "othernet#1:105/42.1 00000004",
     "",
     {},
     "Across zones.\r"},
};

const std::string DAVES_MSGID = "\x01MSGID: testnet#2:250/11 1\r";

std::string type3_packet(const std::string& origin) {
  std::string packet = type3::header({.from = origin, .password = "SECRET"});
  for (const type3::Message& m : MESSAGES) packet += type3::message(m);
  return packet;
}

// What tarvik writes of the type 3 packet with `options`.
std::string converted(const TempDir& dir, const std::vector<std::string>& options,
                      const std::string& origin = "Sysop@testnet#2:250/10") {
  const std::string input = dir.write("in.3kt", type3_packet(origin));
  const std::string output = dir.path() + "/out.pkt";
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {input, output, "testnet#2:250/20"});
  const ProgramRun run = run_program(TARVIK, arguments);
  EXPECT_EQ(run.exit_status, 9) << run.output;
  return read_file(output);
}

// In both headers, the third message breaks FTS-0009's serial number of
// eight hexadecimal digits and FTS-0004's Origin line, as its type 3 packet
// gives them; nothing else departs from a standard.
TEST(TarvikPackets, BreakWhatTheirType3PacketsGiveThem) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--2plus"}}) {
    SCOPED_TRACE(options.empty() ? "2.2" : "2+");
    TempDir dir;
    const std::string packet = converted(dir, options);
    const Checked checked = check(packet);
    EXPECT_EQ(checked.found,
              (std::vector<std::string>{
                  found(offset_of(packet, DAVES_MSGID), 3, "MSGID", "msgid-form"),
                  found(text_end_of(packet, DAVES_MSGID), 3, "Origin", "origin-missing")}))
        << checked.listed;
  }
}

// A packet from a point: the type 2.2 header holds its point where FSC-0045
// puts it; tarvik's type 2+ header leaves origNet the node's net and AuxNet
// 0, where FSC-0048 asks for 65535 and the net in AuxNet.
TEST(TarvikPackets, OfAPointBreakFsc0048sPointRuleInTheType2PlusHeader) {
  TempDir dir;
  const std::string two_two = converted(dir, {}, "Sysop@testnet#2:250/10.5");
  const std::string two_plus = converted(dir, {"--2plus"}, "Sysop@testnet#2:250/10.5");
  const std::vector<std::string> carried = {
      found(offset_of(two_two, DAVES_MSGID), 3, "MSGID", "msgid-form"),
      found(text_end_of(two_two, DAVES_MSGID), 3, "Origin", "origin-missing")};
  const Checked checked_two_two = check(two_two);
  EXPECT_EQ(checked_two_two.found, carried) << checked_two_two.listed;
  std::vector<std::string> with_point = {found(20, 0, "origNet", "aux-net")};
  with_point.insert(with_point.end(), carried.begin(), carried.end());
  const Checked checked_two_plus = check(two_plus);
  EXPECT_EQ(checked_two_plus.found, with_point) << checked_two_plus.listed;
}

// --- crashmail's packets -----------------------------------------------------

// crashmail's place on the search path, or empty where it is not installed.
std::string find_program(const std::string& name) {
  const ProgramRun where = run_program("/bin/sh", {"-c", "command -v " + name});
  return where.exit_status == 0 ? where.output.substr(0, where.output.find('\n')) : "";
}

// crashmail at 2:250/20 tosses tarvik's type 2+ packet from its link
// 2:250/10: it forwards the conference mail to its downlink 2:250/30 and
// routes the netmail, to 2:250/20.7 and 2:250/40.2, through 2:250/30.
// Yields the packets it wrote: the conference mail's, then the netmail's.
std::vector<std::string> crashmail_packets(const TempDir& dir, const std::string& crashmail) {
  const std::string& d = dir.path();
  for (const char* sub : {"in", "out", "tmp", "cpkt", "pkts", "mb"})
    std::filesystem::create_directory(d + "/" + sub);
  std::string type3 = type3_packet("Sysop@testnet#2:250/10");
  type3 += type3::message({"Alice Smith@testnet#2:250/10",
                           "Dan@testnet#2:250/40.2",
                           "Routed",
                           "20261220101500",
                           "",
                           "testnet#2:250/10 0001abce",
                           "",
                           {"TZUTC 0100"},
                           "Please pass it on.\r"});
  const std::string input = dir.write("in.3kt", type3);
  // crashmail wants eight hex digits and .pkt.
  const ProgramRun converted =
      run_program(TARVIK, {"--2plus", input, d + "/in/0000abcd.pkt", "testnet#2:250/20"});
  EXPECT_EQ(converted.exit_status, 9) << converted.output;
  std::ofstream prefs(d + "/crashmail.prefs");
  prefs << "SYSOP \"Test Sysop\"\nLOGFILE \"" << d << "/crashmail.log\"\nLOGLEVEL 6\n"
        << "DUPEFILE \"" << d << "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 2\n"
        << "INBOUND \"" << d << "/in\"\nOUTBOUND \"" << d << "/out\"\nTEMPDIR \"" << d
        << "/tmp\"\nCREATEPKTDIR \"" << d << "/cpkt\"\nPACKETDIR \"" << d << "/pkts\"\n"
        << "STATSFILE \"" << d << "/stats\"\nIMPORTSEENBY\nAKA 2:250/20\nDOMAIN \"testnet\"\n"
        << "NODE 2:250/10 \"\" \"SECRET\"\nNODE 2:250/30 \"\" \"\"\n"
        << "ROUTE \"2:250/40.*\" \"2:250/30.0\" 2:250/20\n"
        << "ROUTE \"2:250/20.*\" \"2:250/30.0\" 2:250/20\n"
        << "NETMAIL \"NETMAIL\" 2:250/20 MSG \"" << d << "/mb/NETMAIL\"\n"
        << "AREA \"BAD\" 2:250/20 MSG \"" << d << "/mb/BAD\"\n"
        << "AREA \"TESTAREA\" 2:250/20 MSG \"" << d << "/mb/TESTAREA\"\n"
        << "EXPORT 2:250/10 2:250/30\n";
  prefs.close();
  const ProgramRun tossed = run_program(
      crashmail, {"SETTINGS", d + "/crashmail.prefs", "TOSSFILE", d + "/in/0000abcd.pkt"});
  EXPECT_EQ(tossed.exit_status, 0) << tossed.output;
  // The forwarded packet waits in PACKETDIR, named in a flow file of the
  // outbound; the routed netmail is the outbound's own packet.
  std::vector<std::string> packets;
  for (const auto& [place, extension] : {std::pair{"/pkts", ".pkt"}, std::pair{"/out", ".out"}})
    for (const auto& entry : std::filesystem::directory_iterator(d + place))
      if (entry.path().extension() == extension)
        packets.push_back(read_file(entry.path().string()));
  EXPECT_EQ(packets.size(), 2u) << read_file(d + "/crashmail.log");
  return packets;
}

// What crashmail writes of its own breaks nothing; the conference mail that
// it forwards carries what tarvik wrote of the third message.
TEST(CrashmailPackets, BreakOnlyWhatTheMailTheyForwardBreaks) {
  const std::string crashmail = find_program("crashmail");
  if (crashmail.empty()) GTEST_SKIP() << "crashmail is not installed";
  TempDir dir;
  const std::vector<std::string> packets = crashmail_packets(dir, crashmail);
  ASSERT_EQ(packets.size(), 2u);
  const std::string& conference = packets[0];
  const std::string& netmail = packets[1];
  ASSERT_NE(conference.find("AREA:TESTAREA"), std::string::npos);
  ASSERT_NE(netmail.find("\x01INTL"), std::string::npos);
  const Checked checked_conference = check(conference);
  EXPECT_EQ(checked_conference.found,
            (std::vector<std::string>{
                found(offset_of(conference, DAVES_MSGID), 2, "MSGID", "msgid-form"),
                found(text_end_of(conference, DAVES_MSGID), 2, "Origin", "origin-missing")}))
      << checked_conference.listed;
  const Checked checked_netmail = check(netmail);
  EXPECT_EQ(checked_netmail.found, std::vector<std::string>{}) << checked_netmail.listed;
}

// --- ifgate's packets ---------------------------------------------------------

const std::string MAIL =
    "From: Alice Smith <alice@example.org>\n"
    "To: Bob Jones <Bob.Jones@f10.n250.z2.testnet.ftn>\n"
    "Subject: A message through the gateway\n"
    "Date: Tue, 05 Jan 2027 09:20:30 +0100\n"
    "Message-ID: <mail1@example.org>\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "\n"
    "Hello Bob,\nthis goes through the gate.\n";

const std::string NEWS =
    "Path: peer.invalid!not-for-mail\n"
    "From: Carol Reed <carol@example.org>\n"
    "Newsgroups: test.area\n"
    "Subject: News through the gateway\n"
    "Date: Tue, 05 Jan 2027 10:15:00 +0000\n"
    "Message-ID: <news1@example.org>\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=koi8-r\n"
    "\n"
    "Hello all,\nnews through the gate.\n";

// ifgate at 2:250/20 gates a mail and a news article for 2:250/10 into one
// packet: ifmail writes it, ifnews adds its message. Its MSGIDs carry a
// serial number of 16 hexadecimal digits (a 32-bit number widened with its
// sign), and ifnews's CHRS line no level.
TEST(IfgatePackets, BreakFts0009sSerialNumberAndFts5003sLevel) {
  const std::string ifmail = "/usr/lib/ifmail/ifmail";
  if (access(ifmail.c_str(), X_OK) != 0 || geteuid() != 0)
    GTEST_SKIP() << "ifgate's ifmail is not installed, or this test may not run it";
  TempDir dir;
  const std::string& d = dir.path();
  std::filesystem::create_directory(d + "/out");
  // ifmail runs as its own user, which must write here.
  for (const std::string& place : {d, d + "/out"})
    std::filesystem::permissions(place, std::filesystem::perms::all);
  dir.write("aliases", "");
  dir.write("Areas", "TESTAREA test.area world\n");
  dir.write("config", "logfile " + d + "/iflog\nerrfile " + d + "/iferr\nverbose 0\n" +
                          "address 2:250/20@testnet\nsysalias " + d +
                          "/aliases\nmyfqdn peer.invalid\ninbound " + d + "\noutbound " + d +
                          "/out\ndatabase " + d + "/ifdbm\nsequencer " + d + "/seq\nareas " + d +
                          "/Areas\nmaptabdir /usr/lib/ifmail/maptabs\ndefaultftnchar cp437\n"
                          "defaultrfcchar iso-8859-1\nnewslog " +
                          d + "/newslog\nmsgidbm " + d + "/ifmsgids\n");
  const std::string mail = dir.write("mail", MAIL);
  const std::string news = dir.write("news", NEWS);
  const std::string gate = "\"$0\" -I\"$1/config\" -rf10.n250.z2.testnet.ftn \"$2\" < \"$3\"";
  ProgramRun run =
      run_program("/bin/sh", {"-c", gate, ifmail, d, "Bob.Jones@f10.n250.z2.testnet.ftn", mail});
  ASSERT_EQ(run.exit_status, 0) << read_file(d + "/iferr");
  run = run_program("/bin/sh", {"-c", "\"$0\" -I\"$1/config\" -rf10.n250.z2.testnet.ftn < \"$2\"",
                                "/usr/lib/ifmail/ifnews", d, news});
  ASSERT_EQ(run.exit_status, 0) << read_file(d + "/iferr");
  const std::string packet = read_file(d + "/out/00fa000a.out");
  const std::string mail_msgid = "\x01MSGID: example.org ffffffff";
  const std::size_t news_msgid = packet.find(mail_msgid, offset_of(packet, mail_msgid) + 1);
  ASSERT_NE(news_msgid, std::string::npos);
  const Checked checked = check(packet);
  EXPECT_EQ(checked.found, (std::vector<std::string>{
                               found(offset_of(packet, mail_msgid), 1, "MSGID", "msgid-form"),
                               found(news_msgid, 2, "MSGID", "msgid-form"),
                               found(offset_of(packet,
                                               "\x01"
                                               "CHRS: CP866\r"),
                                     2, "CHRS", "chrs-form")}))
      << checked.listed;
}

}  // namespace
