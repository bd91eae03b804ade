// What tarvik says on standard error: the texts it cuts, the packets and
// messages it refuses, the files it cannot create or write, its command
// line. Standard output stays as it is without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_texts.h"
#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;
const std::string ADDRESS = "testnet#2:250/20";
const std::string NUL(1, '\0');

const std::string HEADER = type3::header({.from = "Sysop@testnet#2:250/10", .to = ADDRESS});
const std::string GOOD =
    type3::message({.from = "Alice@testnet#2:250/10", .to = "Bob@testnet#2:250/20"});

class ConverterDiagnostics : public ::testing::Test {
 protected:
  ProgramRun convert(const std::string& packet, const std::vector<std::string>& options = {},
                     const RunOptions& run_options = {}) {
    dir_.write("in.3kt", packet);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"in.3kt", "out.pkt", ADDRESS});
    RunOptions where = run_options;
    where.directory = dir_.path();
    return run_program(TARVIK, arguments, where);
  }
  std::string banner() const { return tarvik_banner("in.3kt", "out.pkt"); }

  TempDir dir_;
};

TEST_F(ConverterDiagnostics, CutTextsAreNamedOncePerField) {
  const std::string long_name(40, 'n');
  const std::string packet =
      type3::header({.from = "Sysop@testnet#2:250/10", .to = ADDRESS, .password = "PASSWORD10"}) +
      GOOD +
      type3::message({.from = long_name + "@testnet#2:250/10",
                      .to = long_name + "@testnet#2:250/20",
                      .subject = std::string(80, 's')}) +
      // Exactly the widths: nothing is cut.
      type3::message({.from = std::string(35, 'f') + "@testnet#2:250/10",
                      .to = std::string(35, 't') + "@x#1:2/3",
                      .subject = std::string(71, 's')});
  const std::string second =
      std::to_string(HEADER.size() + std::string("PASSWORD10").size() + GOOD.size());
  const std::string expected_output = banner() + "1\r2\r3\r" + tarvik_count_line(3);
  ProgramRun run = convert(packet);
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output, expected_output);
  EXPECT_EQ(run.errors,
            "tarvik: in.3kt: the packet's password is cut to 8 characters\n"
            "tarvik: in.3kt: message 2 at byte " +
                second +
                ": its To name is cut to 35 characters\n"
                "tarvik: in.3kt: message 2 at byte " +
                second +
                ": its From name is cut to 35 characters\n"
                "tarvik: in.3kt: message 2 at byte " +
                second + ": its Subject is cut to 71 characters\n");
  const std::string converted = read_file(dir_.path() + "/out.pkt");
  for (const std::vector<std::string>& quiet :
       {std::vector<std::string>{"-q"}, std::vector<std::string>{"--quiet"}}) {
    run = convert(packet, quiet);
    EXPECT_EQ(run.exit_status, 9);
    EXPECT_EQ(run.output, expected_output);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(read_file(dir_.path() + "/out.pkt"), converted);
  }
}

struct Refusal {
  const char* name;
  std::string packet;
  int status;
  std::string output;  // behind the banner, errno numbers as N
  std::string errors;
};

class Refusals : public ConverterDiagnostics, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, SayWhyOnStandardError) {
  for (const bool quiet : {false, true}) {
    // Failures are reported even when quiet.
    const ProgramRun run = convert(
        GetParam().packet, quiet ? std::vector<std::string>{"-q"} : std::vector<std::string>{});
    EXPECT_EQ(run.exit_status, GetParam().status);
    EXPECT_EQ(without_errno(run.output), banner() + GetParam().output);
    EXPECT_EQ(run.errors, GetParam().errors);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Packets, Refusals,
    ::testing::Values(
        Refusal{"PacketFromIsNoAddress",
                type3::header({.from = "Sysop@nowhere", .to = ADDRESS}) + GOOD, 4,
                tarvik_count_line(0) + error_report("Bad pkt header"),
                "tarvik: in.3kt: bad packet header: its From line is not an address\n"},
        Refusal{"PacketToIsNoAddress",
                type3::header({.from = "Sysop@testnet#2:250/10", .to = "testnet:250/20"}) + GOOD, 4,
                "\nTo: field grunged; bad packet\n" + tarvik_count_line(0) +
                    error_report("Bad pkt header"),
                "tarvik: in.3kt: bad packet header: its To line is not an address\n"},
        Refusal{"MessageWithoutAddresseeOrArea",
                HEADER + GOOD + type3::message({.from = "Alice@testnet#2:250/10", .to = ""}) + GOOD,
                4, "1\r" + tarvik_count_line(2) + error_report("Bad pkt header"),
                "tarvik: in.3kt: message 2 at byte " + std::to_string(HEADER.size() + GOOD.size()) +
                    " has neither a To line nor an area\n"},
        Refusal{"NotType3", "3ascii\r", 6,
                tarvik_count_line(0) + error_report("Not a type 3 ASCII pkt"),
                "tarvik: in.3kt: not a type 3 ASCII packet: its first line is not \"3ASCII\"\n"}),
    table::CaseName());

TEST_F(ConverterDiagnostics, OutputThatCannotBeCreatedIsNamed) {
  dir_.write("in.3kt", HEADER + GOOD);
  const ProgramRun run =
      run_program(TARVIK, {"in.3kt", "none/out.pkt", ADDRESS}, {.directory = dir_.path()});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(without_errno(run.output), tarvik_banner("in.3kt", "none/out.pkt") +
                                           "\nOpen of none/out.pkt failed.\n" +
                                           tarvik_count_line(0) + error_report("Open error"));
  EXPECT_EQ(run.errors, "tarvik: none/out.pkt: No such file or directory\n");
}

TEST_F(ConverterDiagnostics, FailedWriteIsNamed) {
  // Two messages of 600 KiB: the output reaches the disk after the first,
  // past the limit.
  const std::string text(std::size_t{600} * 1024, 'x');
  const std::string big = lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hello",
                                "19900105083000", "", "1", "", "") +
                          text + NUL;
  const ProgramRun run = convert(HEADER + big + big, {}, {.file_size_limit = 64 * 1024});
  EXPECT_EQ(run.exit_status, 7);
  EXPECT_EQ(run.errors, "tarvik: out.pkt: writing failed: File too large\n");
}

TEST_F(ConverterDiagnostics, MissingInputIsNamed) {
  const ProgramRun run =
      run_program(TARVIK, {"missing.3kt", "out.pkt", ADDRESS}, {.directory = dir_.path()});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "tarvik: missing.3kt: No such file or directory\n");
}

// --- the command line ----------------------------------------------------

TEST(ConverterCommandLine, HelpAndVersionExitWithZero) {
  TempDir dir;
  ProgramRun run = run_program(TARVIK, {"--help"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, TARVIK_HELP);
  EXPECT_EQ(run.errors, "");
  run = run_program(TARVIK, {"-q", "--version", "a", "b", "c"}, {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, TARVIK_VERSION);
  // -h is --help, and either may stand behind the arguments.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"a", "b", "c", "-h"}, {"a", "--help"}}) {
    run = run_program(TARVIK, arguments, {.directory = dir.path()});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, TARVIK_HELP);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(ConverterCommandLine, UsageFailuresExitWith255) {
  TempDir dir;
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {{}, TARVIK_USAGE, "tarvik: three arguments needed; see --help\n"},
      {{"-q", "in.3kt", "out.pkt"}, TARVIK_USAGE, "tarvik: three arguments needed; see --help\n"},
      {{"-x", "in.3kt", "out.pkt", ADDRESS}, TARVIK_USAGE, "tarvik: -x: unknown option\n"},
      {{"in.3kt", "out.pkt", "nowhere"},
       "\nError in <to_address> \"nowhere\"\n",
       "tarvik: nowhere: not an address of the form Domain#Zone:Net/Node.Point or "
       "Zone:Net/Node.Point@Domain\n"},
      // The sysops' form takes digits only, and all of the text.
      {{"in.3kt", "out.pkt", "2:250/20x"},
       "\nError in <to_address> \"2:250/20x\"\n",
       "tarvik: 2:250/20x: not an address of the form Domain#Zone:Net/Node.Point or "
       "Zone:Net/Node.Point@Domain\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_program(TARVIK, c.arguments, {.directory = dir.path()});
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
  }
}

// After "--", a name that begins with "-" is a file.
TEST_F(ConverterDiagnostics, DoubleDashEndsTheOptions) {
  dir_.write("-q", HEADER + GOOD);
  const ProgramRun run =
      run_program(TARVIK, {"--", "-q", "out.pkt", ADDRESS}, {.directory = dir_.path()});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output, tarvik_banner("-q", "out.pkt") + "1\r" + tarvik_count_line(1));
}

}  // namespace
