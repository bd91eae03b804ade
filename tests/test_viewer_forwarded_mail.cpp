// Conference mail as a tosser forwards it: crashmail tosses a type 2+
// packet of conference mail from its link 2:250/10 and forwards it to its
// downlink 2:250/30 in a packet of its own, whose records carry its own
// net and node. lumeno's From lines name the authors, from the Origin line
// and the MSGID. Skipped where crashmail is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "type3_bytes.h"

namespace {

const std::string LUMENO = LUMENO_PATH;
const std::string TARVIK = TARVIK_PATH;

// The From lines of a listing, the packet header's first.
std::vector<std::string> from_lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::stringstream in(listing);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("From: ", 0) == 0) lines.push_back(line);
  return lines;
}

TEST(ForwardedConferenceMail, FromNamesTheAuthor) {
  const ProgramRun where = run_program("/bin/sh", {"-c", "command -v crashmail"});
  std::string crashmail = where.output.substr(0, where.output.find('\n'));
  if (where.exit_status != 0 || crashmail.empty()) GTEST_SKIP() << "crashmail is not installed";

  TempDir dir;
  const std::string& d = dir.path();
  for (const char* sub : {"in", "out", "tmp", "cpkt", "pkts", "mb"})
    std::filesystem::create_directory(d + "/" + sub);
  // Alice's message has no Origin line, Bob's (from a point) has one; both
  // have a MSGID.
  const std::string type3 =
      type3::header({.from = "Sysop@testnet#2:250/10", .password = "SECRET"}) +
      type3::message({.from = "Alice@testnet#2:250/10",
                      .to = "",
                      .date = "20261220101500",
                      .area = "TESTAREA",
                      .id = "testnet#2:250/10 5f3a0c12",
                      .text = "Hi all.\r"}) +
      type3::message({.from = "Bob@testnet#2:250/11.4",
                      .to = "",
                      .date = "20261220101600",
                      .area = "TESTAREA",
                      .id = "testnet#2:250/11.4 5f3a0c13",
                      .text = "Hi too.\r * Origin: Bob's point (2:250/11.4)\r"});
  const std::string input = dir.write("in.3kt", type3);
  // crashmail wants eight hex digits and .pkt; the type 2+ header, which
  // it reads at the packet's real addresses.
  const ProgramRun converted =
      run_program(TARVIK, {"--2plus", input, d + "/in/0000abcd.pkt", "testnet#2:250/20"});
  ASSERT_EQ(converted.exit_status, 9) << converted.output;
  std::ofstream prefs(d + "/crashmail.prefs");
  prefs << "SYSOP \"Test Sysop\"\nLOGFILE \"" << d << "/crashmail.log\"\nLOGLEVEL 6\n"
        << "DUPEFILE \"" << d << "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 2\n"
        << "INBOUND \"" << d << "/in\"\nOUTBOUND \"" << d << "/out\"\nTEMPDIR \"" << d
        << "/tmp\"\nCREATEPKTDIR \"" << d << "/cpkt\"\nPACKETDIR \"" << d << "/pkts\"\n"
        << "STATSFILE \"" << d << "/stats\"\nIMPORTSEENBY\nAKA 2:250/20\nDOMAIN \"testnet\"\n"
        << "NODE 2:250/10 \"\" \"SECRET\"\nNODE 2:250/30 \"\" \"\"\n"
        << "NETMAIL \"NETMAIL\" 2:250/20 MSG \"" << d << "/mb/NETMAIL\"\n"
        << "AREA \"BAD\" 2:250/20 MSG \"" << d << "/mb/BAD\"\n"
        << "AREA \"TESTAREA\" 2:250/20 MSG \"" << d << "/mb/TESTAREA\"\n"
        << "EXPORT 2:250/10 2:250/30\n";
  prefs.close();
  const ProgramRun tossed = run_program(
      crashmail, {"SETTINGS", d + "/crashmail.prefs", "TOSSFILE", d + "/in/0000abcd.pkt"});
  ASSERT_EQ(tossed.exit_status, 0) << tossed.output;

  // The packet crashmail wrote for its downlink.
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(d + "/pkts"))
    if (entry.path().extension() == ".pkt") written.push_back(entry.path().string());
  ASSERT_EQ(written.size(), 1u) << read_file(d + "/crashmail.log");
  const ProgramRun listed = run_program(LUMENO, {written[0]});
  EXPECT_EQ(listed.exit_status, 9);
  EXPECT_EQ(listed.errors, "");
  // The packet's origin is crashmail's node; Alice's address comes from her
  // MSGID (with its domain), Bob's from his Origin line (no domain: the
  // type 2+ header has none).
  EXPECT_EQ(from_lines(listed.output),
            (std::vector<std::string>{"From: 2:250/20", "From: Alice@testnet#2:250/10",
                                      "From: Bob@2:250/11.4"}))
      << listed.output;
}

}  // namespace
