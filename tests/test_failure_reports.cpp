// The status and the error number of a run's report: a text shown on a full
// standard output is a write error; a report's errno is that of its
// failure, 0 where the failure has none; an input that cannot be read from
// its first byte is a read error, not a file of another kind.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"

namespace {

using table::PrintTo;

const std::string ADDRESS = "testnet#2:250/20";
const std::string LUMENO_COUNT_0 = "\n\n\n ** \"Processed\" 0 msgs\n";

struct ShownText {
  const char* name;
  const char* program;
  const char* option;
};

class TextsOnAFullOutput : public ::testing::TestWithParam<ShownText> {};

TEST_P(TextsOnAFullOutput, AreAWriteError) {
  const ProgramRun run =
      run_program(GetParam().program, {GetParam().option}, {.stdout_path = "/dev/full"});
  EXPECT_EQ(run.exit_status, 7);
}

INSTANTIATE_TEST_SUITE_P(Programs, TextsOnAFullOutput,
                         ::testing::Values(ShownText{"TarvikHelp", TARVIK_PATH, "--help"},
                                           ShownText{"TarvikVersion", TARVIK_PATH, "--version"},
                                           ShownText{"LumenoHelp", LUMENO_PATH, "--help"},
                                           ShownText{"LumenoVersion", LUMENO_PATH, "--version"}),
                         table::CaseName());

struct Report {
  const char* name;
  const char* program;
  const char* input;
  bool standard_input_closed;
  int status;
  std::string output;  // the whole of standard output
  std::string errors;  // the whole of standard error
};

class Reports : public ::testing::TestWithParam<Report> {};

TEST_P(Reports, CarryTheFailuresOwnStatusAndErrno) {
  const Report& c = GetParam();
  TempDir dir;
  const std::vector<std::string> arguments =
      std::string(c.program) == TARVIK_PATH ? std::vector<std::string>{c.input, "out.pkt", ADDRESS}
                                            : std::vector<std::string>{c.input};
  const ProgramRun run =
      run_program(c.program, arguments,
                  {.directory = dir.path(), .standard_input_closed = c.standard_input_closed});
  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Reports,
    ::testing::Values(
        // A closed standard input is opened onto /dev/null, which is empty:
        // no failure of a call, so errno 0.
        Report{"TarvikClosedInput", TARVIK_PATH, "-", true, 6,
               tarvik_banner("-", "out.pkt") + tarvik_count_line(0) +
                   error_report("Not a type 3 ASCII pkt", "0"),
               "tarvik: -: not a type 3 ASCII packet: the file is empty\n"},
        Report{"LumenoClosedInput", LUMENO_PATH, "-", true, 6,
               LUMENO_COUNT_0 + error_report("Not a type 3 ASCII pkt", "0"),
               "lumeno: -: not a type 3 ASCII packet: the file is empty\n"},
        // Opens, but its first read fails with EIO.
        Report{"TarvikUnreadableFirstByte", TARVIK_PATH, "/proc/self/mem", false, 3,
               tarvik_banner("/proc/self/mem", "out.pkt") + tarvik_count_line(0) +
                   error_report("Read error", std::to_string(EIO)),
               "tarvik: /proc/self/mem: read failed: Input/output error\n"},
        Report{"LumenoUnreadableFirstByte", LUMENO_PATH, "/proc/self/mem", false, 3,
               LUMENO_COUNT_0 + error_report("Read error", std::to_string(EIO)),
               "lumeno: /proc/self/mem: read failed: Input/output error\n"}),
    table::CaseName());

}  // namespace
