// tarvik where /proc is missing (a chroot, a bare container): the output is
// then written under a hidden name and linked to its own, with the same
// bytes, the same standard output and no hidden name left. The runs hide
// /proc behind an empty file system in a mount namespace of their own;
// where the test may not make one, it is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;
const std::string ADDRESS = "testnet#2:250/20";

// Runs `command` with an empty /proc.
ProgramRun run_without_proc(const std::vector<std::string>& command) {
  std::vector<std::string> arguments{"--mount", "--propagation", "private"};
  if (geteuid() != 0) arguments.push_back("--map-root-user");
  arguments.insert(arguments.end(),
                   {"/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$0\" \"$@\""});
  arguments.insert(arguments.end(), command.begin(), command.end());
  return run_program("/usr/bin/unshare", arguments,
                     {.environment = {{"SOURCE_DATE_EPOCH", "1799331330"}}});
}

// The address sanitizer's runtime reads its options and checks for leaks
// through /proc, and ends a run without it with a fatal error of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZER_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZER_BUILD = true;
#else
constexpr bool SANITIZER_BUILD = false;
#endif
#else
constexpr bool SANITIZER_BUILD = false;
#endif

// Whether this machine lets the test hide /proc.
bool may_hide_proc() {
  if (access("/usr/bin/unshare", X_OK) != 0) return false;
  return run_without_proc({"/bin/sh", "-c", "test ! -e /proc/self"}).exit_status == 0;
}

struct WithoutProcCase {
  const char* name;
  const char* output;              // in the test's directory
  std::optional<std::string> old;  // what stands at the output before
  const char* packet;              // the packet's name afterwards
};

class WithoutProc : public ::testing::TestWithParam<WithoutProcCase> {};

TEST_P(WithoutProc, OutputsAreMadeAsWithIt) {
  if (SANITIZER_BUILD) GTEST_SKIP() << "the sanitizers' runtime cannot run without /proc";
  if (!may_hide_proc()) GTEST_SKIP() << "this machine does not let the test hide /proc";
  const WithoutProcCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/box");
  const std::string input = dir.write(
      "in.3kt", lines("3ASCII", "Sysop@testnet#2:250/1", "testnet#2:250/20", "Test 1.0", "", "") +
                    "\r" +
                    lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hello",
                          "19900105083000", "", "1", "", "") +
                    "Hi\r" + std::string(1, '\0'));
  if (c.old) dir.write(c.output, *c.old);
  const std::string output = dir.path() + "/" + c.output;
  const ProgramRun run = run_without_proc({TARVIK, input, output, ADDRESS});
  const std::string packet = dir.path() + "/" + c.packet;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, tarvik_banner(input, packet) + "1\r" + tarvik_count_line(1));
  EXPECT_EQ(run.exit_status, 9);
  const std::string expected =
      type2::fsc0045_header({2, 250, 1, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) +
      type2::record({10, 20, 250, 250, 0, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Hello"}) +
      "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\rHi\r" + type2::TEXT_END_AND_MARKER;
  const std::string out = read_file(packet);
  EXPECT_TRUE(out == expected) << hex_dump(out);
  // No hidden name is left, wherever the packet was written.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    names.insert(std::filesystem::relative(entry.path(), dir.path()));
  EXPECT_EQ(names, (std::set<std::string>{"in.3kt", "box", c.packet}));
}

INSTANTIATE_TEST_SUITE_P(
    Converter, WithoutProc,
    ::testing::Values(WithoutProcCase{"ANewFile", "out.pkt", std::nullopt, "out.pkt"},
                      WithoutProcCase{"AnOldFileReplaced", "out.pkt", "old", "out.pkt"},
                      WithoutProcCase{"ADirectory", "box", std::nullopt, "box/6b3f9e02.pkt"}),
    table::CaseName());

}  // namespace
