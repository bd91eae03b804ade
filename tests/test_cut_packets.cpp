// Type 3 packets whose file ends inside a message text, without its NUL, as
// a copy cut short leaves them: both programs keep the message and end as
// at the end of the packet (status 9), and warn that the packet may be cut
// short, unless told to be quiet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_walk.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string HEADER = type3::header({.area = "ECHO"});
const std::string FIRST = type3::message({.to = "", .id = "1", .text = "First.\r"});

struct CutPacket {
  const char* name;
  std::string last_text;  // the second message's text, up to the end of the file
  bool quiet;
  int count;  // messages handed over: a message without any text is not
};

class CutPackets : public ::testing::TestWithParam<CutPacket> {};

TEST_P(CutPackets, AreConvertedAndListedWithAWarning) {
  const CutPacket& c = GetParam();
  type3::Message second{.to = "", .id = "2", .text = c.last_text};
  second.nul = false;
  TempDir dir;
  dir.write("p.3kt", HEADER + FIRST + type3::message(second));
  const std::string warning =
      c.quiet ? ""
              : ": p.3kt: message 2 at byte " + std::to_string(HEADER.size() + FIRST.size()) +
                    ": the file ends inside its text; the packet may be cut short\n";
  std::vector<std::string> lumeno_arguments{"p.3kt"};
  std::vector<std::string> tarvik_arguments{"p.3kt", "out.pkt", "testnet#2:250/20"};
  if (c.quiet) {
    lumeno_arguments.insert(lumeno_arguments.begin(), "-q");
    tarvik_arguments.insert(tarvik_arguments.begin(), "-q");
  }
  const ProgramRun lumeno = run_program(LUMENO_PATH, lumeno_arguments, {.directory = dir.path()});
  EXPECT_EQ(lumeno.exit_status, 9);
  EXPECT_EQ(lumeno.errors, c.quiet ? "" : "lumeno" + warning);
  EXPECT_TRUE(
      lumeno.output.ends_with("\n\n\n ** \"Processed\" " + std::to_string(c.count) + " msgs\n"))
      << lumeno.output;
  const ProgramRun tarvik = run_program(TARVIK_PATH, tarvik_arguments, {.directory = dir.path()});
  EXPECT_EQ(tarvik.exit_status, 9);
  EXPECT_EQ(tarvik.errors, c.quiet ? "" : "tarvik" + warning);
  EXPECT_TRUE(tarvik.output.ends_with(tarvik_count_line(c.count))) << tarvik.output;
  const Type2Walk walk = walk_type2(read_file(dir.path() + "/out.pkt"));
  EXPECT_EQ(walk.error, "");
  EXPECT_EQ(walk.messages.size(), static_cast<std::size_t>(c.count));
}

INSTANTIATE_TEST_SUITE_P(
    Packets, CutPackets,
    ::testing::Values(CutPacket{"InsideAWord", "The text is cut inside a wo", false, 2},
                      CutPacket{"InsideALaterChunk", std::string(5000, 'w'), false, 2},
                      CutPacket{"AtTheEndOfAChunk", std::string(4096, 'w'), false, 2},
                      CutPacket{"BeforeAnyText", "", false, 1},
                      CutPacket{"QuietlyInsideAWord", "The text is cut inside a wo", true, 2}),
    table::CaseName());

}  // namespace
