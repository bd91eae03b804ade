// The README's examples, run as they stand. The type 3 packet that it
// writes with printf (the lines between its markers, run by the shell)
// must be exactly the packet that its lines describe, and tarvik converts
// it whole; then every command that the README shows ("$ command") runs in
// the same directory, as at the root of the checkout, and writes what the
// README shows behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "documented_examples.h"
#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "type3_bytes.h"

namespace {

class ReadmeExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    readme_ = read_file(README_PATH);
    ASSERT_FALSE(readme_.empty()) << README_PATH;
    const std::string commands = marked_script(readme_, "example packet");
    ASSERT_FALSE(commands.empty()) << "no example packet between the README's markers";
    const ProgramRun shell = run_program("/bin/sh", {"-euc", commands}, {.directory = dir_.path()});
    ASSERT_EQ(shell.exit_status, 0) << shell.errors;
  }

  std::string readme_;
  TempDir dir_;
};

TEST_F(ReadmeExamples, WriteThePacketTheyDescribeAndConvertIt) {
  const std::string expected =
      type3::header({.from = "Sysop@testnet#2:250/10",
                     .to = "testnet#2:250/20",
                     .creator = "myscript 1.0",
                     .password = "SECRET"}) +
      type3::message({.from = "Alice Smith@testnet#2:250/10",
                      .to = "Bob Jones@testnet#2:250/20",
                      .subject = "Meeting",
                      .date = "19900105083000",
                      .id = " 0001abcd",
                      .extensions = {"PRIV", "X-Mailer myscript"},
                      .text = "Hi Bob,\rsee you on Friday.\r"}) +
      type3::message({.from = "Carol Reed@testnet#2:250/10",
                      .to = "",
                      .subject = "Welcome",
                      .date = "20261220101500",
                      .area = "TESTAREA",
                      .id = "testnet#2:250/10 5f3a0c12",
                      .text = "Welcome to the test area.\r * Origin: Test system (2:250/10)\r"});
  EXPECT_EQ(read_file(dir_.path() + "/in.3kt"), expected);

  const ProgramRun conversion = run_program(TARVIK_PATH, {"in.3kt", "out.pkt", "testnet#2:250/20"},
                                            {.directory = dir_.path()});
  EXPECT_EQ(conversion.exit_status, 9);
  EXPECT_EQ(conversion.output,
            tarvik_banner("in.3kt", "out.pkt") + "1\r2\r" + tarvik_count_line(2));
  EXPECT_EQ(conversion.errors, "");
}

TEST_F(ReadmeExamples, ShowWhatTheProgramsWrite) {
  std::filesystem::create_directory(dir_.path() + "/examples");
  dir_.write("examples/SAMPLE.3KT", read_file(SAMPLE_PATH));
  const std::vector<DocumentedExample> examples = markdown_examples(readme_);
  ASSERT_GE(examples.size(), 2U) << "the README shows an example of each program";
  for (const DocumentedExample& example : examples) {
    SCOPED_TRACE(example.command);
    const ProgramRun run = run_script(example.command, dir_.path(), {TARVIK_PATH, LUMENO_PATH});
    EXPECT_FALSE(run_failed(run)) << run.exit_status;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(as_a_terminal_shows(run.output), example.shown);
  }
}

}  // namespace
