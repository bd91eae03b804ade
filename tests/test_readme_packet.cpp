// The type 3 packet that the README writes with printf: the lines between
// its markers are run as they stand, by the shell, and must write exactly
// the packet the README's description of the format gives, which tarvik
// then converts whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "type3_bytes.h"

namespace {

// The commands between the README's markers, less the indent of their
// code block.
std::string readme_commands() {
  std::stringstream readme(read_file(README_PATH));
  std::string commands;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "<!-- example packet: begin -->") {
      inside = true;
    } else if (line == "<!-- example packet: end -->") {
      inside = false;
    } else if (inside) {
      EXPECT_TRUE(line.starts_with("    ")) << "not in the code block: " << line;
      commands += line.substr(std::min<std::size_t>(4, line.size())) + "\n";
    }
  }
  return commands;
}

TEST(ReadmePacket, WritesThePacketItDescribesAndConverts) {
  const std::string commands = readme_commands();
  ASSERT_FALSE(commands.empty()) << "no example packet between the README's markers";
  TempDir dir;
  const ProgramRun shell = run_program("/bin/sh", {"-euc", commands}, {.directory = dir.path()});
  ASSERT_EQ(shell.exit_status, 0) << shell.errors;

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
  EXPECT_EQ(read_file(dir.path() + "/in.3kt"), expected);

  const ProgramRun conversion = run_program(TARVIK_PATH, {"in.3kt", "out.pkt", "testnet#2:250/20"},
                                            {.directory = dir.path()});
  EXPECT_EQ(conversion.exit_status, 9);
  EXPECT_EQ(conversion.output,
            tarvik_banner("in.3kt", "out.pkt") + "1\r2\r" + tarvik_count_line(2));
  EXPECT_EQ(conversion.errors, "");
}

}  // namespace
