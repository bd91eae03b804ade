// The converter's output read back by real readers of type 2 packets.
// crashmail tosses a converted packet of netmail and conference mail into
// *.MSG directories, and what it stored is compared with what the type 3
// packet holds: the 2.2 header with crashmail configured where it misreads
// the header's addresses, the type 2+ header of --2plus with crashmail set
// up as its users set it up, at the packet's real addresses. iftoss gates
// the type 2+ packet into mail and news. What the 2.2 header gives with
// both configured at the real addresses is checked too, and the README's
// recipes for both run as they stand. Each test is skipped where its
// reader is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documented_examples.h"
#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"

namespace {

const std::string TARVIK = TARVIK_PATH;

// crashmail's place on the search path, or empty when it is not installed.
std::string find_crashmail() {
  const char* path = std::getenv("PATH");
  std::stringstream entries(path != nullptr ? path : "");
  for (std::string directory; std::getline(entries, directory, ':');) {
    std::string candidate = directory + "/crashmail";
    if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A recipe of the README, and its tossing alone: the lines behind its
// first, which converts.
struct Recipe {
  std::string whole, tossing;
};

Recipe readme_recipe(const std::string& marker) {
  Recipe recipe;
  recipe.whole = marked_script(read_file(README_PATH), marker);
  EXPECT_TRUE(recipe.whole.starts_with("tarvik ")) << "the recipe converts first: " << recipe.whole;
  recipe.tossing = recipe.whole.substr(recipe.whole.find('\n') + 1);
  return recipe;
}

// --- the type 3 packet -----------------------------------------------------

std::string long_text() {
  std::string text;
  for (int i = 1; i <= 120; ++i)
    text += "Line " + std::to_string(i) +
            ": store and forward mail moves from node to node in packets.\r";
  return text + " * Origin: Dave's point of view (2:250/11)\r";
}

const std::vector<type3::Message> MESSAGES = {
    {"Alice Smith@testnet#2:250/10",
     "Bob Jones@testnet#2:250/20",
     "Meeting",
     "19900105083000",
     "",
     " 0001abcd",
     "",
     {"PRIV", "FLAGS DIR"},
     "Hi Bob,\rsee you on Friday.\r"},
    {"Carol Reed@testnet#2:250/10",
     "",
     "Welcome",
     "20261220101500",
     "TESTAREA",
     "testnet#2:250/10 5f3a0c12",
     "testnet#2:250/11 0001abcd",
     {"TZUTC 0100"},
     "Welcome to the test area.\r * Origin: Test system (2:250/10)\r"},
    {"Dave@testnet#2:250/11",
     "Carol Reed@testnet#2:250/10",
     "A long one",
     "19991231235900",
     "OTHERAREA",
     "testnet#2:250/11 00000001",
     "testnet#2:250/10 5f3a0c12",
     {},
     long_text()},
    {"Erin@testnet#2:250/12",
     "",
     "Third",
     "20000229120000",
     "THIRDAREA",
     "testnet#2:250/12 1",
     "",
     {"CHRS LATIN-1 2"},
     "Third area.\r * Origin: Erin (2:250/12)\r"},
    {"Frank@testnet#2:250/10",
     "Sysop@testnet#2:250/20",
     "Second netmail",
     "20000101000000",
     "",
     "testnet#2:250/10 00000002",
     "",
     {},
     "Short.\r"},
};

const std::string PACKET = type3::header({.from = "Sysop@testnet#2:250/10", .password = "SECRET"});

// --- what crashmail stored -----------------------------------------------

// A *.MSG file: a 190-byte header, then the text up to its NUL.
struct StoredMessage {
  std::string from, to, subject, date;
  std::uint16_t dest_node = 0, orig_node = 0, orig_net = 0, dest_net = 0, attribute = 0;
  // Where the header keeps them in the bytes that FTS-0001 leaves unused.
  std::uint16_t dest_zone = 0, orig_zone = 0, dest_point = 0, orig_point = 0;
  std::string text;
};

std::string cut_at_nul(const std::string& bytes, std::size_t offset, std::size_t width) {
  const std::string field = bytes.substr(offset, width);
  return field.substr(0, field.find('\0'));
}

std::uint16_t word_at(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

StoredMessage read_stored(const std::string& path) {
  const std::string bytes = read_file(path);
  StoredMessage m;
  if (bytes.size() < 190) {
    ADD_FAILURE() << path << " is shorter than a message header";
    return m;
  }
  m.from = cut_at_nul(bytes, 0, 36);
  m.to = cut_at_nul(bytes, 36, 36);
  m.subject = cut_at_nul(bytes, 72, 72);
  m.date = cut_at_nul(bytes, 144, 20);
  m.dest_node = word_at(bytes, 166);
  m.orig_node = word_at(bytes, 168);
  m.orig_net = word_at(bytes, 172);
  m.dest_net = word_at(bytes, 174);
  m.dest_zone = word_at(bytes, 176);
  m.orig_zone = word_at(bytes, 178);
  m.dest_point = word_at(bytes, 180);
  m.orig_point = word_at(bytes, 182);
  m.attribute = word_at(bytes, 186);
  m.text = bytes.substr(190, bytes.find('\0', 190) - 190);
  return m;
}

// The messages of one *.MSG directory, in the order of their numbers.
std::vector<StoredMessage> read_area(const std::string& directory) {
  std::map<int, std::string> files;
  if (std::filesystem::is_directory(directory))
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      if (entry.path().extension() == ".msg")
        files[std::atoi(entry.path().stem().c_str())] = entry.path().string();
  std::vector<StoredMessage> messages;
  messages.reserve(files.size());
  for (const auto& [number, path] : files) messages.push_back(read_stored(path));
  return messages;
}

std::string printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r')
      shown += "\\r\n";
    else if (c == '\x01')
      shown += "^A";
    else
      shown += c;
  }
  return shown;
}

class Tosser : public ::testing::Test {
 protected:
  void SetUp() override {
    crashmail_ = find_crashmail();
    if (crashmail_.empty()) GTEST_SKIP() << "crashmail is not installed";
    for (const char* sub : {"in", "out", "tmp", "cpkt", "pkts", "mb"})
      std::filesystem::create_directory(dir_.path() + "/" + sub);
  }

  // Converts PACKET and `messages` with tarvik's `options` to `output`
  // (crashmail wants eight hex digits and .pkt); yields tarvik's run.
  ProgramRun convert_to(const std::string& output, const std::vector<std::string>& options,
                        const std::vector<type3::Message>& messages) {
    std::string packet = PACKET;
    for (const type3::Message& m : messages) packet += type3::message(m);
    const std::string input = dir_.write("in.3kt", packet);
    std::vector<std::string> arguments = options;
    // The command-line address stands in every SEEN-BY line, and nowhere else.
    arguments.insert(arguments.end(), {input, output, "testnet#2:250/40"});
    ProgramRun run = run_program(TARVIK, arguments);
    EXPECT_EQ(run.exit_status, 9) << run.output;
    return run;
  }

  // The same into the inbound directory under a name of the test's; yields
  // the type 2 bytes.
  std::string convert(const std::vector<std::string>& options,
                      const std::vector<type3::Message>& messages) {
    convert_to(packet_path(), options, messages);
    return read_file(packet_path());
  }

  // crashmail's configuration: `link` is the packet's origin, which sends
  // with the packet's password; `akas` are our own addresses, the first
  // our main one. The downlink 250/30 makes crashmail forward the conference
  // mail and merge its SEEN-BY lines with the packet's. `inbound` is the
  // inbound directory's name in the test's directory.
  void write_configuration(const std::string& link, const std::vector<std::string>& akas,
                           const std::string& downlink, const std::string& password = "SECRET",
                           const std::string& inbound = "in") {
    const std::string& us = akas.front();
    const std::string& d = dir_.path();
    std::ofstream prefs(d + "/crashmail.prefs");
    prefs << "SYSOP \"Test Sysop\"\n"
          << "LOGFILE \"" << d << "/crashmail.log\"\nLOGLEVEL 6\n"
          << "DUPEFILE \"" << d << "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 2\n"
          << "INBOUND \"" << d << "/" << inbound << "\"\nOUTBOUND \"" << d << "/out\"\n"
          << "TEMPDIR \"" << d << "/tmp\"\nCREATEPKTDIR \"" << d << "/cpkt\"\n"
          << "PACKETDIR \"" << d << "/pkts\"\nSTATSFILE \"" << d << "/stats\"\n"
          << "IMPORTSEENBY\nIMPORTEMPTYNETMAIL\n";
    for (const std::string& aka : akas) prefs << "AKA " << aka << "\n";
    prefs << "DOMAIN \"testnet\"\n"
          << "NODE " << link << " \"\" \"" << password << "\"\n"
          << "NODE " << downlink << " \"\" \"\"\n"
          << "NETMAIL \"NETMAIL\" " << us << " MSG \"" << d << "/mb/NETMAIL\"\n"
          << "AREA \"BAD\" " << us << " MSG \"" << d << "/mb/BAD\"\n";
    for (const char* area : {"TESTAREA", "OTHERAREA", "THIRDAREA"})
      prefs << "AREA \"" << area << "\" " << us << " MSG \"" << d << "/mb/" << area << "\"\n"
            << "EXPORT " << link << " " << downlink << "\n";
  }

  // How crashmail is told to toss: the packet named, or its inbound
  // directory scanned, as a sysop's run after tarvik does.
  enum class Toss { FILE, INBOUND };

  // Tosses the packet; every one of its `count` messages must be imported,
  // none bad, none a duplicate, and the log must hold no error.
  void toss_all(int count, Toss toss = Toss::FILE) {
    std::vector<std::string> arguments = {"SETTINGS", dir_.path() + "/crashmail.prefs"};
    if (toss == Toss::FILE) {
      arguments.insert(arguments.end(), {"TOSSFILE", packet_path()});
    } else {
      arguments.push_back("TOSS");
    }
    const ProgramRun run = run_program(crashmail_, arguments);
    EXPECT_EQ(run.exit_status, 0) << run.output;
    const std::string log = read_file(dir_.path() + "/crashmail.log");
    std::stringstream log_lines(log);
    for (std::string line; std::getline(log_lines, line);)
      EXPECT_NE(line.rfind("! ", 0), 0u) << "crashmail reports an error: " << line;
    const std::string n = std::to_string(count);
    EXPECT_NE(log.find("Read messages:      " + n), std::string::npos) << log;
    EXPECT_NE(log.find("Imported messages:      " + n), std::string::npos) << log;
    EXPECT_NE(log.find("Bad messages:      0"), std::string::npos) << log;
    EXPECT_NE(log.find("Duplicate messages:      0"), std::string::npos) << log;
    EXPECT_TRUE(read_area(area("BAD")).empty());
  }

  // Conference mail: MESSAGES 1 to 3, one message in each area. crashmail
  // drops the AREA line and replaces the SEEN-BY line with its merge of the
  // packet's (250/10, the message's own origin, 250/20 and the command
  // line's 250/40) and its downlink's 250/30, then adds its PATH. It stores
  // no net and node for conference mail in a *.MSG file (they stay 0), so
  // those are checked on the netmail only.
  void expect_conference_mail() {
    struct Expected {
      const char* area;
      std::size_t message;
      std::string seen_by;
      std::string date;
    };
    for (const Expected& e :
         {Expected{"TESTAREA", 1, "SEEN-BY: 250/10 20 30 40\r", "Sun 20 Dec 26 10:15"},
          Expected{"OTHERAREA", 2, "SEEN-BY: 250/10 11 20 30 40\r", "Fri 31 Dec 99 23:59"},
          Expected{"THIRDAREA", 3, "SEEN-BY: 250/10 12 20 30 40\r", "Tue 29 Feb 00 12:00"}}) {
      SCOPED_TRACE(e.area);
      const type3::Message& m = MESSAGES[e.message];
      const std::vector<StoredMessage> stored = read_area(area(e.area));
      ASSERT_EQ(stored.size(), 1u);
      const std::string name = m.from.substr(0, m.from.find('@'));
      EXPECT_EQ(stored[0].from, name);
      EXPECT_EQ(stored[0].to, m.to.empty() ? "All" : m.to.substr(0, m.to.find('@')));
      EXPECT_EQ(stored[0].subject, m.subject);
      EXPECT_EQ(stored[0].date, e.date);
      std::string control = "\x01MSGID: " + m.id + "\r";
      if (!m.ref.empty()) control += "\x01REPLY: " + m.ref + "\r";
      for (const std::string& line : m.extensions) {
        const std::size_t blank = line.find(' ');
        control += "\x01" + line.substr(0, blank) + ":" + line.substr(blank + 1) + "\r";
      }
      EXPECT_EQ(stored[0].text, control + m.text + "\r" + e.seen_by + "\x01PATH: 250/20\r")
          << printable(stored[0].text);
    }
  }

  std::string packet_path() const { return dir_.path() + "/in/0000abcd.pkt"; }
  std::string area(const std::string& name) const { return dir_.path() + "/mb/" + name; }

  TempDir dir_;
  std::string crashmail_;
};

struct NodeNumbers {
  std::uint16_t zone, net, node, point;
};

void expect_addresses(const StoredMessage& m, const NodeNumbers& origin,
                      const NodeNumbers& destination) {
  EXPECT_EQ(m.orig_zone, origin.zone);
  EXPECT_EQ(m.orig_net, origin.net);
  EXPECT_EQ(m.orig_node, origin.node);
  EXPECT_EQ(m.orig_point, origin.point);
  EXPECT_EQ(m.dest_zone, destination.zone);
  EXPECT_EQ(m.dest_net, destination.net);
  EXPECT_EQ(m.dest_node, destination.node);
  EXPECT_EQ(m.dest_point, destination.point);
}

TEST_F(Tosser, StoresEveryMessageOfA22Packet) {
  const std::string packet = convert({}, MESSAGES);
  ASSERT_GT(packet.size(), 58u);
  // crashmail reads the zone and point of a type 2.2 header at the offsets
  // of the type 2+ layout, where this header holds the destination domain:
  // it sees the packet coming from zone "te" and point "ne" of "testnet".
  // The link must stand at that address for crashmail to know it and check
  // its password, and our main address in the same zone, since conference
  // mail that crosses into another zone loses its SEEN-BY lines. The
  // netmail's INTL lines name our real address, which must be ours too.
  const std::string zone = std::to_string(word_at(packet, 46));
  const std::string point = std::to_string(word_at(packet, 50));
  write_configuration(zone + ":250/10." + point, {zone + ":250/20", "2:250/20"}, zone + ":250/30");
  toss_all(5);

  // Netmail: the record's names, subject, date, addresses (the zones those
  // of the INTL lines), the private bit, and the control lines and text
  // exactly as written.
  const std::vector<StoredMessage> netmail = read_area(area("NETMAIL"));
  ASSERT_EQ(netmail.size(), 2u);
  EXPECT_EQ(netmail[0].from, "Alice Smith");
  EXPECT_EQ(netmail[0].to, "Bob Jones");
  EXPECT_EQ(netmail[0].subject, "Meeting");
  EXPECT_EQ(netmail[0].date, "Fri  5 Jan 90 08:30");
  expect_addresses(netmail[0], {2, 250, 10, 0}, {2, 250, 20, 0});
  EXPECT_EQ(netmail[0].attribute & 1, 1);
  EXPECT_EQ(netmail[0].text,
            "\x01MSGID: testnet#2:250/10 0001abcd\r\x01INTL 2:250/20 2:250/10\r\x01PRIV\r\x01"
            "FLAGS:DIR\rHi Bob,\rsee you on Friday.\r")
      << printable(netmail[0].text);
  EXPECT_EQ(netmail[1].from, "Frank");
  EXPECT_EQ(netmail[1].to, "Sysop");
  EXPECT_EQ(netmail[1].subject, "Second netmail");
  EXPECT_EQ(netmail[1].date, "Sat  1 Jan 00 00:00");
  expect_addresses(netmail[1], {2, 250, 10, 0}, {2, 250, 20, 0});
  EXPECT_EQ(netmail[1].attribute & 1, 0);
  EXPECT_EQ(netmail[1].text,
            "\x01MSGID: testnet#2:250/10 00000002\r\x01INTL 2:250/20 2:250/10\rShort.\r")
      << printable(netmail[1].text);

  expect_conference_mail();
}

// Netmail to and from points and across zones, for a type 2+ packet; each
// stored with the addresses given and the text as converted.
struct Netmail {
  type3::Message message;
  NodeNumbers origin, destination;
  std::string stored_text;
};

const std::vector<Netmail> NETMAIL = {
    {{"Alice Smith@testnet#2:250/10.3",
      "Bob Jones@testnet#2:250/20",
      "From a point",
      "19900105083000",
      "",
      " 0001abcd",
      "",
      {"PRIV"},
      "Hi Bob,\r"},
     {2, 250, 10, 3},
     {2, 250, 20, 0},
     "\x01MSGID: testnet#2:250/10.3 0001abcd\r\x01INTL 2:250/20 2:250/10\r\x01"
     "FMPT 3\r\x01PRIV\rHi Bob,\r"},
    {{"Carol@othernet#1:105/42",
      "Bob Jones@testnet#2:250/20",
      "From another zone",
      "20000101000000",
      "",
      "othernet#1:105/42 00000001",
      "",
      {},
      "Hello from zone 1.\r"},
     {1, 105, 42, 0},
     {2, 250, 20, 0},
     "\x01MSGID: othernet#1:105/42 00000001\r\x01INTL 2:250/20 1:105/42\rHello from zone 1.\r"},
    {{"Frank@testnet#2:250/10",
      "Pat@testnet#2:250/20.7",
      "To a point",
      "20000101000000",
      "",
      "testnet#2:250/10 00000003",
      "",
      {},
      "For the point.\r"},
     {2, 250, 10, 0},
     {2, 250, 20, 7},
     "\x01MSGID: testnet#2:250/10 00000003\r\x01INTL 2:250/20 2:250/10\r\x01TOPT 7\r"
     "For the point.\r"},
    // The message's own lines stand in for the converter's. (crashmail knows
    // them in upper case only.)
    {{"Ivy@othernet#1:105/42.1",
      "Pat@testnet#2:250/20.7",
      "Point to point",
      "20000101000000",
      "",
      "othernet#1:105/42.1 00000004",
      "",
      {"INTL 2:250/20 1:105/42", "FMPT 1"},
      "Across zones.\r"},
     {1, 105, 42, 1},
     {2, 250, 20, 7},
     "\x01MSGID: othernet#1:105/42.1 00000004\r\x01TOPT 7\r\x01INTL 2:250/20 1:105/42\r\x01"
     "FMPT 1\rAcross zones.\r"},
};

TEST_F(Tosser, StoresEveryMessageOfAType2PlusPacketAtTheRealAddresses) {
  std::vector<type3::Message> messages;
  messages.reserve(std::size(NETMAIL) + 3);
  for (const Netmail& n : NETMAIL) messages.push_back(n.message);
  for (std::size_t i = 1; i <= 3; ++i) messages.push_back(MESSAGES[i]);
  convert({"--2plus"}, messages);
  // As its users configure it: the link and our address where they are,
  // and the point that netmail is addressed to one of ours. Tossed as the
  // README's recipe tosses: crashmail scans its inbound directory, where
  // the packet has a name of eight hex digits and ".pkt".
  write_configuration("2:250/10", {"2:250/20", "2:250/20.7"}, "2:250/30");
  toss_all(static_cast<int>(messages.size()), Toss::INBOUND);
  EXPECT_FALSE(std::filesystem::exists(packet_path())) << "the tossed packet is left";

  const std::vector<StoredMessage> netmail = read_area(area("NETMAIL"));
  ASSERT_EQ(netmail.size(), NETMAIL.size());
  for (std::size_t i = 0; i < NETMAIL.size(); ++i) {
    const Netmail& n = NETMAIL[i];
    SCOPED_TRACE(n.message.subject);
    EXPECT_EQ(netmail[i].from, n.message.from.substr(0, n.message.from.find('@')));
    EXPECT_EQ(netmail[i].to, n.message.to.substr(0, n.message.to.find('@')));
    EXPECT_EQ(netmail[i].subject, n.message.subject);
    expect_addresses(netmail[i], n.origin, n.destination);
    EXPECT_EQ(netmail[i].text, n.stored_text) << printable(netmail[i].text);
  }
  EXPECT_EQ(netmail[0].attribute & 1, 1);

  expect_conference_mail();
}

// tarvik names the packet in the inbound directory itself, and crashmail
// tosses whatever it finds there.
TEST_F(Tosser, TossesTheInboundThatTarvikChoseTheNameIn) {
  const std::string inbound = dir_.path() + "/in";
  const std::vector<type3::Message> messages(MESSAGES.begin() + 1, MESSAGES.begin() + 4);
  const ProgramRun run = convert_to(inbound + "/", {"--2plus"}, messages);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(inbound))
    names.push_back(entry.path().filename());
  ASSERT_EQ(names.size(), 1u);
  const std::string& name = names[0];
  EXPECT_EQ(name.size(), 12u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 8u);
  EXPECT_EQ(name.substr(8), ".pkt");
  EXPECT_EQ(
      run.output.substr(0, tarvik_banner(dir_.path() + "/in.3kt", inbound + "/" + name).size()),
      tarvik_banner(dir_.path() + "/in.3kt", inbound + "/" + name));
  write_configuration("2:250/10", {"2:250/20"}, "2:250/30");
  toss_all(3, Toss::INBOUND);
  expect_conference_mail();
  EXPECT_FALSE(std::filesystem::exists(inbound + "/" + name)) << "crashmail left the packet";
}

// The README's recipe for crashmail as it stands, in a directory whose
// crashmail.prefs names INBOUND as the inbound: its tossing finds nothing
// and fails nothing on an empty inbound; with a packet of a wrong password
// there beside the one that the recipe converts, crashmail takes the one
// and sets the other aside as .bad, which the next tossing leaves alone.
TEST_F(Tosser, TheReadmesRecipeTossesAnEmptyInboundAndSetsARefusedPacketAside) {
  const Recipe recipe = readme_recipe("tossing with crashmail");
  const std::string inbound = dir_.path() + "/INBOUND";
  std::filesystem::create_directory(inbound);
  write_configuration("2:250/10", {"2:250/20"}, "2:250/30", "SECRET", "INBOUND");
  const auto toss = [&](const std::string& script) {
    std::filesystem::remove(dir_.path() + "/crashmail.log");
    const ProgramRun run = run_script(script, dir_.path(), {TARVIK, crashmail_});
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(run.errors, "");
    return read_file(dir_.path() + "/crashmail.log");
  };
  std::string log = toss(recipe.tossing);
  EXPECT_NE(log.find("Read messages:      0"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_empty(inbound));

  std::string packet = PACKET;
  for (const type3::Message& m : MESSAGES) packet += type3::message(m);
  dir_.write("in.3kt", packet);
  const std::string wrong = dir_.write(
      "wrong.3kt", type3::header({.from = "Sysop@testnet#2:250/10", .password = "WRONG"}) +
                       type3::message(MESSAGES[1]));
  ASSERT_EQ(run_program(TARVIK, {"--2plus", wrong, inbound + "/0000abcd.pkt", "testnet#2:250/20"})
                .exit_status,
            9);
  log = toss(recipe.whole);
  EXPECT_NE(log.find("Wrong password"), std::string::npos) << log;
  EXPECT_NE(log.find("Imported messages:      5"), std::string::npos) << log;
  EXPECT_EQ(names_in(inbound), std::vector<std::string>{"0000abcd.pkt.bad"});

  log = toss(recipe.tossing);
  EXPECT_NE(log.find("Read messages:      0"), std::string::npos) << log;
  EXPECT_EQ(names_in(inbound), std::vector<std::string>{"0000abcd.pkt.bad"});
}

// What tarvik(1) says of the 2.2 header with crashmail configured as its
// users configure it, at the packet's real addresses, with a password that
// is not the packet's: the conference mail goes to BAD and the password is
// not checked, while the same packet with the type 2+ header is refused
// for its password.
TEST_F(Tosser, MisfilesA22PacketAtTheRealAddressesAndChecksOnlyTheType2PlusPassword) {
  write_configuration("2:250/10", {"2:250/20"}, "2:250/30", "OTHER");
  const std::vector<std::string> toss = {"SETTINGS", dir_.path() + "/crashmail.prefs", "TOSS"};
  convert({}, MESSAGES);
  EXPECT_EQ(run_program(crashmail_, toss).exit_status, 0);
  EXPECT_EQ(read_area(area("BAD")).size(), 3u) << "the conference mail is filed as bad";
  for (const char* tag : {"TESTAREA", "OTHERAREA", "THIRDAREA"})
    EXPECT_TRUE(read_area(area(tag)).empty()) << tag;
  EXPECT_EQ(read_area(area("NETMAIL")).size(), 2u) << "the netmail is taken, routed by INTL";
  EXPECT_EQ(read_file(dir_.path() + "/crashmail.log").find("Wrong password"), std::string::npos);

  convert({"--2plus"}, MESSAGES);
  run_program(crashmail_, toss);
  EXPECT_NE(read_file(dir_.path() + "/crashmail.log").find("Wrong password"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(packet_path() + ".bad"));
  EXPECT_EQ(read_area(area("NETMAIL")).size(), 2u) << "nothing more is taken";
}

// --- iftoss ------------------------------------------------------------------

// iftoss, from Debian's ifgate, lies in the package's own folder, off the
// search path; empty when the package is not installed.
std::string find_iftoss() {
  FILE* listing = popen("dpkg -L ifgate 2>/dev/null", "r");
  if (listing == nullptr) return "";
  std::string found;
  char line[4096];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    std::string path(line);
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.size() > 7 && path.ends_with("/iftoss") && access(path.c_str(), X_OK) == 0)
      found = path;
  }
  pclose(listing);
  return found;
}

// What iftoss handed to its mail program: the envelope's sender and
// addressee, and the message.
struct GatedMail {
  std::string envelope;  // "sender addressee"
  std::string message;
};

// The file that the mail script fills: per call "\x01" and the arguments,
// a line end, the message, then "\x01END" and a line end.
std::vector<GatedMail> read_mail(const std::string& path) {
  std::vector<GatedMail> mails;
  const std::string bytes = read_file(path);
  static const std::string END =
      "\x01"
      "END\n";
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t line_end = bytes.find('\n', at);
    const std::size_t end = bytes.find(END, line_end);
    if (bytes[at] != '\x01' || line_end == std::string::npos || end == std::string::npos) {
      ADD_FAILURE() << "unreadable mail file at " << at;
      break;
    }
    mails.push_back(
        {bytes.substr(at + 1, line_end - at - 1), bytes.substr(line_end + 1, end - line_end - 1)});
    at = end + END.size();
  }
  return mails;
}

class Gateway : public ::testing::Test {
 protected:
  void SetUp() override {
    iftoss_ = find_iftoss();
    if (iftoss_.empty()) GTEST_SKIP() << "iftoss (Debian package ifgate) is not installed";
  }

  // A private configuration whose mail and news programs are two scripts
  // that save what they are given, so that no transport is involved.
  void write_configuration() {
    const std::string& d = dir_.path();
    const std::string maptabs = std::filesystem::path(iftoss_).parent_path() / "maptabs";
    dir_.write("aliases", "");
    dir_.write(
        "Areas",
        "TESTAREA test.area world\nOTHERAREA other.area world\nTHIRDAREA third.area world\n");
    dir_.write("save-mail",
               "#!/bin/sh\n{ printf '\\001%s\\n' \"$*\"; cat; printf '\\001END\\n'; } >> \"" + d +
                   "/mail\"\n");
    dir_.write("save-news", "#!/bin/sh\ncat >> \"" + d + "/news\"\n");
    std::filesystem::permissions(d + "/save-mail", std::filesystem::perms::owner_all);
    std::filesystem::permissions(d + "/save-news", std::filesystem::perms::owner_all);
    std::ofstream config(d + "/ifmail.config");
    config << "logfile " << d << "/iflog\nerrfile " << d << "/iferr\ndebugfile " << d
           << "/ifdebug\nverbose 0\n"
           << "address 2:250/20@testnet\n"
           << "sysalias " << d << "/aliases\nmyfqdn peer.invalid\n"
           << "inbound " << d << "\noutbound " << d << "\n"
           << "database " << d << "/ifdbm\nsequencer " << d << "/seq\n"
           << "areas " << d << "/Areas\nmaptabdir " << maptabs << "\n"
           << "defaultftnchar cp437\ndefaultrfcchar iso-8859-1\n"
           << "sendmail " << d << "/save-mail $F $T\nrnews " << d << "/save-news\n"
           << "newslog " << d << "/newslog\nmsgidbm " << d << "/ifmsgids\n"
           << "password 2:250/10@testnet SECRET\n";
  }

  TempDir dir_;
  std::string iftoss_;
};

// The envelope addresses of each netmail of NETMAIL, in the domain form
// that iftoss makes of them: p<point>.f<node>.n<net>.z<zone>, the point
// left out where it is 0, blanks of a name made dots; zone 1 is not in the
// testnet domain, the only one iftoss knows, and gets its default domain.
const std::vector<std::string> GATED_ENVELOPES = {
    "Alice.Smith@p3.f10.n250.z2.testnet.ftn Bob.Jones@f20.n250.z2.testnet.ftn",
    "Carol@f42.n105.z1.fidonet.org Bob.Jones@f20.n250.z2.testnet.ftn",
    "Frank@f10.n250.z2.testnet.ftn Pat@p7.f20.n250.z2.testnet.ftn",
    "Ivy@p1.f42.n105.z1.fidonet.org Pat@p7.f20.n250.z2.testnet.ftn",
};

TEST_F(Gateway, GatesEveryMessageOfAType2PlusPacket) {
  std::string packet = PACKET;
  for (const Netmail& n : NETMAIL) packet += type3::message(n.message);
  for (std::size_t i = 1; i <= 3; ++i) packet += type3::message(MESSAGES[i]);
  const std::string input = dir_.write("in.3kt", packet);
  // As the README's recipe runs it: tarvik names the packet in an inbound
  // directory, and each packet there goes to iftoss on standard input, with
  // no force flag, and is removed once gated.
  const std::string inbound = dir_.path() + "/inbound";
  std::filesystem::create_directory(inbound);
  const ProgramRun conversion =
      run_program(TARVIK, {"--2plus", input, inbound + "/", "testnet#2:250/40"});
  ASSERT_EQ(conversion.exit_status, 9) << conversion.output;
  write_configuration();

  const std::string gate_each =
      "for packet in \"$2\"/*.pkt; do \"$0\" -I \"$1\" < \"$packet\" && rm \"$packet\" || exit; "
      "done";
  const ProgramRun run =
      run_program("/bin/sh", {"-c", gate_each, iftoss_, dir_.path() + "/ifmail.config", inbound});
  EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
  EXPECT_TRUE(std::filesystem::is_empty(inbound)) << "the gated packet is left";
  EXPECT_EQ(read_file(dir_.path() + "/iferr"), "");
  const std::string log = read_file(dir_.path() + "/iflog");
  EXPECT_NE(log.find("3 echomail, 4 netmail messages processed, rc=0"), std::string::npos) << log;

  const std::vector<GatedMail> mails = read_mail(dir_.path() + "/mail");
  ASSERT_EQ(mails.size(), NETMAIL.size());
  for (std::size_t i = 0; i < NETMAIL.size(); ++i) {
    SCOPED_TRACE(NETMAIL[i].message.subject);
    EXPECT_EQ(mails[i].envelope, GATED_ENVELOPES[i]);
    EXPECT_NE(mails[i].message.find("\nSubject: " + NETMAIL[i].message.subject + "\n"),
              std::string::npos)
        << mails[i].message;
  }

  // The conference mail: one article in each area's group.
  const std::string news = read_file(dir_.path() + "/news");
  for (const char* group : {"test.area", "other.area", "third.area"})
    EXPECT_NE(news.find(std::string("\nNewsgroups: ") + group + "\n"), std::string::npos) << news;
  std::size_t articles = 0;
  for (std::size_t at = news.find("#! rnews "); at != std::string::npos;
       at = news.find("#! rnews ", at + 1))
    ++articles;
  EXPECT_EQ(articles, 3u) << news;
}

// The README's recipe for iftoss as it stands, in a directory that holds
// its ifmail.config: its tossing runs no iftoss and fails nothing on an
// empty inbound; with a packet of the 2.2 header there, which iftoss
// refuses, beside the one that the recipe converts, the one is gated and
// removed and the other set aside in INBOUND/refused, with a line on
// standard error, and the next tossing does not feed it again.
TEST_F(Gateway, TheReadmesRecipeGatesAnEmptyInboundAndSetsARefusedPacketAside) {
  const Recipe recipe = readme_recipe("tossing with iftoss");
  if (recipe.whole.find(" " + iftoss_ + " ") == std::string::npos)
    GTEST_SKIP() << "the README's recipe runs iftoss elsewhere than " << iftoss_;
  const std::string inbound = dir_.path() + "/INBOUND";
  std::filesystem::create_directory(inbound);
  write_configuration();
  const auto gate = [&](const std::string& script, const std::string& errors) {
    const ProgramRun run = run_script(script, dir_.path(), {TARVIK});
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(run.errors, errors);
  };
  gate(recipe.tossing, "");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/iflog")) << "iftoss ran";
  EXPECT_EQ(names_in(inbound), std::vector<std::string>{"refused"});

  std::string packet = PACKET;
  for (const Netmail& n : NETMAIL) packet += type3::message(n.message);
  for (std::size_t i = 1; i <= 3; ++i) packet += type3::message(MESSAGES[i]);
  dir_.write("in.3kt", packet);
  const std::string refused = dir_.write("refused.3kt", PACKET + type3::message(MESSAGES[1]));
  ASSERT_EQ(
      run_program(TARVIK, {refused, inbound + "/0000abcd.pkt", "testnet#2:250/40"}).exit_status, 9);
  gate(recipe.whole, "INBOUND/0000abcd.pkt: refused by iftoss; set aside in INBOUND/refused\n");
  EXPECT_EQ(names_in(inbound), std::vector<std::string>{"refused"});
  EXPECT_EQ(names_in(inbound + "/refused"), std::vector<std::string>{"0000abcd.pkt"});
  EXPECT_EQ(read_mail(dir_.path() + "/mail").size(), NETMAIL.size());
  EXPECT_NE(read_file(dir_.path() + "/iferr").find("packet not to this node, aborting"),
            std::string::npos);

  const std::string log = read_file(dir_.path() + "/iflog");
  gate(recipe.tossing, "");
  EXPECT_EQ(read_file(dir_.path() + "/iflog"), log) << "iftoss ran again";
  EXPECT_EQ(names_in(inbound + "/refused"), std::vector<std::string>{"0000abcd.pkt"});
}

// What tarvik(1) says of the 2.2 header with iftoss configured as its
// users configure it: the packet is refused whole.
TEST_F(Gateway, RefusesA22Packet) {
  const std::string input = dir_.write("in.3kt", PACKET + type3::message(MESSAGES[1]));
  const std::string output = dir_.path() + "/0000abcd.pkt";
  ASSERT_EQ(run_program(TARVIK, {input, output, "testnet#2:250/40"}).exit_status, 9);
  write_configuration();
  const ProgramRun run = run_program("/bin/sh", {"-c", "exec \"$0\" -I \"$1\" < \"$2\"", iftoss_,
                                                 dir_.path() + "/ifmail.config", output});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_NE(read_file(dir_.path() + "/iferr").find("packet not to this node, aborting"),
            std::string::npos)
      << read_file(dir_.path() + "/iferr");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/news"));
}

}  // namespace
