// lumeno and tarvik with the C library's own allocations failing, one in
// turn or every one from the Nth on (iconv's conversions and the modules
// they load, the locale, standard I/O): each run ends as the run without a
// failure does, or with status 1 and "out of memory" on standard error,
// never with another status, a crash, or a listing that passes over what
// it could not do (a message listed undecoded, a character set called
// unknown). The allocations of the programs' own code are failed in turn
// in process by the fault loop (test_viewer_faults.cpp); these are the ones
// that only a shim before the C library reaches.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

const std::string LUMENO = LUMENO_PATH;
const std::string TARVIK = TARVIK_PATH;
const std::string SHIM = SHIM_PATH;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime must be the first library loaded, and keeps its
// own allocator.
constexpr bool SANITIZER_BUILD = true;
#else
constexpr bool SANITIZER_BUILD = false;
#endif

// Conference mail of both formats whose messages name their character
// sets, and netmail that names none (decoded from --charset's).
std::string type3_packet() {
  return type3::header({.area = "ECHO"}) +
         type3::message({.from = "\x8F\xE0\xA8\xA2\xA5\xE2@testnet#2:250/10",
                         .subject = "\xAF\xE0\xA8\xA2\xA5\xE2",
                         .area = "ECHO",
                         .extensions = {"CHRS CP866 2"},
                         .text = "\xA4\xAE\xA1\xE0\xAE\xA5 \xE3\xE2\xE0\xAE\r"}) +
         type3::message({.from = "\xF0\xD2\xC9\xD7\xC5\xD4@testnet#2:250/10",
                         .area = "ECHO",
                         .extensions = {"CHRS KOI8-R 2"},
                         .text = "\xE4\xCF\xC2\xD2\xCF\xC5\r"});
}

std::string type2_packet() {
  return type2::fsc0045_header({2, 250, 10, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) +
         type2::packed({250, 10, 250, 20, "05 Jan 90  08:30:00", "All", "\x8F\xE0\xA8", "Hi",
                        "AREA:ECHO\r\x01"
                        "CHRS: CP866 2\r\xA4\xAE\xA1\xE0\xAE\r"}) +
         type2::packed(
             {250, 10, 250, 20, "05 Jan 90  08:30:00", "Bob", "Eve", "\xE9t\xE9", "Hi\r"}) +
         type2::END_MARKER;
}

enum class FailureMode { one_call, every_call_from };

struct Case {
  std::string name;
  std::string program;
  std::vector<std::string> arguments;  // the packet's name follows
  std::string packet;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

struct Outcome {
  int status;
  std::string output;  // standard output, or the packet written
  std::string error;
  long allocations;
};

class LibraryExhaustion : public ::testing::TestWithParam<std::tuple<Case, FailureMode>> {
 protected:
  Outcome run(const Case& c, FailureMode mode,
              const std::vector<std::pair<std::string, std::string>>& failure) {
    RunOptions options;
    options.directory = dir_.path();
    options.environment = failure;
    options.environment.emplace_back("LD_PRELOAD", SHIM);
    options.environment.emplace_back("ALLOCATIONS_COUNTED_IN", dir_.path() + "/count");
    // glibc remembers a locale that one failed allocation kept from
    // loading as one that is not installed, for the rest of the process,
    // and says ENOENT, as for a locale that is missing: a single failure
    // is tried where no locale is loaded. Where memory stays short, the
    // program sees that it did and reports it.
    options.environment.emplace_back("LANG", mode == FailureMode::one_call ? "C" : "C.UTF-8");
    std::vector<std::string> arguments = c.arguments;
    arguments.emplace_back("p");
    const bool converts = c.program == TARVIK;
    if (converts) {
      std::remove((dir_.path() + "/out.pkt").c_str());
      arguments.insert(arguments.end(), {"out.pkt", "testnet#2:250/20"});
    }
    const ProgramRun ran = run_program(c.program, arguments, options);
    std::string output = ran.output;
    if (converts) output = read_file_if_present(dir_.path() + "/out.pkt").value_or("");
    long count = 0;
    std::ifstream(dir_.path() + "/count") >> count;
    return {ran.exit_status, output, ran.errors, count};
  }

  TempDir dir_;
};

TEST_P(LibraryExhaustion, EndsAsWithoutTheFailureOrAsOutOfMemory) {
  if (SANITIZER_BUILD) GTEST_SKIP() << "the sanitizer's runtime keeps its own allocator";
  const auto& [c, mode] = GetParam();
  dir_.write("p", c.packet);
  const Outcome whole = run(c, mode, {});
  // 9, or 10 where the check finds departures.
  ASSERT_TRUE(whole.status == 9 || whole.status == 10) << whole.error;
  ASSERT_GT(whole.allocations, 0) << "the shim was not loaded";
  const std::string variable = mode == FailureMode::one_call ? "FAIL_AT" : "FAIL_AFTER";
  for (long n = 0; n < whole.allocations; ++n) {
    SCOPED_TRACE(variable + "=" + std::to_string(n));
    const Outcome failed = run(c, mode, {{variable, std::to_string(n)}});
    if (failed.status == whole.status) {
      EXPECT_EQ(failed.output, whole.output);
      EXPECT_EQ(failed.error, whole.error);
    } else {
      EXPECT_EQ(failed.status, 1) << failed.error;
      EXPECT_NE(failed.error.find("out of memory"), std::string::npos) << failed.error;
    }
    if (::testing::Test::HasFailure()) return;
  }
}

std::vector<Case> cases() {
  const std::string type3 = type3_packet();
  const std::string type2 = type2_packet();
  return {
      {"ListingRaw", LUMENO, {"--raw"}, type3},
      {"Decoded", LUMENO, {"--decode"}, type3},
      {"DecodedWithFallback", LUMENO, {"--decode", "--charset=LATIN-1"}, type2},
      {"VisibleDecoded", LUMENO, {"-v", "--decode"}, type2},
      {"Summary", LUMENO, {"-s"}, type3},
      {"SummaryDecoded", LUMENO, {"-s", "--decode", "--charset=CP437"}, type2},
      {"Json", LUMENO, {"--json"}, type3},
      {"JsonWithFallback", LUMENO, {"--json", "--charset=CP866"}, type2},
      {"Check", LUMENO, {"--check"}, type3},
      {"CheckJson", LUMENO, {"--check", "--json"}, type2},
      {"Conversion", TARVIK, {}, type3},
  };
}

std::string case_name(const ::testing::TestParamInfo<LibraryExhaustion::ParamType>& info) {
  const auto& [c, mode] = info.param;
  return c.name + (mode == FailureMode::one_call ? "_OneCall" : "_EveryCallFrom");
}

INSTANTIATE_TEST_SUITE_P(Forms, LibraryExhaustion,
                         ::testing::Combine(::testing::ValuesIn(cases()),
                                            ::testing::Values(FailureMode::one_call,
                                                              FailureMode::every_call_from)),
                         case_name);

}  // namespace
