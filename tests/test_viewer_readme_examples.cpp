// The README's examples of lumeno --json, --summary and --check, against
// the program run on the sample packet they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "packet_files.h"
#include "run_program.h"

namespace {

using Json = nlohmann::json;

// The lines of the README behind the line "    $ `command`", each without
// its indent of four blanks, up to the first line that is neither indented
// nor empty; the empty lines at its end left out.
std::string readme_example(const std::string& command) {
  std::istringstream readme(read_file(README_PATH));
  std::string block;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (!inside) {
      inside = line == "    $ " + command;
      continue;
    }
    if (!line.empty() && line.rfind("    ", 0) != 0) break;
    block += (line.empty() ? line : line.substr(4)) + "\n";
  }
  while (block.size() > 1 && block.ends_with("\n\n")) block.pop_back();
  return block;
}

TEST(ReadmeExamples, SummaryIsTheProgramsOutput) {
  const std::string example = readme_example("lumeno -s examples/SAMPLE.3KT");
  ASSERT_FALSE(example.empty());
  const ProgramRun run = run_program(LUMENO_PATH, {"-s", SAMPLE_PATH});
  EXPECT_EQ(run.exit_status, 9);
  EXPECT_EQ(run.output, example);
}

// The example shows the second line with its text shortened: every other
// field is the program's.
TEST(ReadmeExamples, JsonLineIsTheProgramsButForItsText) {
  Json example =
      Json::parse(readme_example("lumeno --json examples/SAMPLE.3KT | sed -n 2p"), nullptr, false);
  ASSERT_TRUE(example.is_object());
  const ProgramRun run = run_program(LUMENO_PATH, {"--json", SAMPLE_PATH});
  EXPECT_EQ(run.exit_status, 9);
  std::istringstream lines(run.output);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  Json listed = Json::parse(line, nullptr, false);
  ASSERT_TRUE(listed.is_object());
  const std::string text = listed["text"];
  const std::string shortened = example["text"];
  ASSERT_TRUE(shortened.ends_with("..."));
  EXPECT_EQ(text.substr(0, shortened.size() - 3), shortened.substr(0, shortened.size() - 3));
  listed.erase("text");
  example.erase("text");
  EXPECT_EQ(listed, example);
}

// The example runs where the README's commands run, in the source tree's
// top directory, whose examples/ holds the sample: here a copy of both.
TEST(ReadmeExamples, CheckIsTheProgramsOutput) {
  const std::string example = readme_example("lumeno --check SAMPLE.PKT examples/SAMPLE.3KT");
  ASSERT_FALSE(example.empty());
  ASSERT_FALSE(readme_example("tarvik examples/SAMPLE.3KT SAMPLE.PKT 'testnet#2:250/20' >/dev/null")
                   .empty());
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/examples");
  dir.write("examples/SAMPLE.3KT", read_file(SAMPLE_PATH));
  const ProgramRun converted =
      run_program(TARVIK_PATH, {"examples/SAMPLE.3KT", "SAMPLE.PKT", "testnet#2:250/20"},
                  {.directory = dir.path()});
  ASSERT_EQ(converted.exit_status, 9);
  const ProgramRun run = run_program(LUMENO_PATH, {"--check", "SAMPLE.PKT", "examples/SAMPLE.3KT"},
                                     {.directory = dir.path()});
  EXPECT_EQ(run.exit_status, 10);
  EXPECT_EQ(run.output, example);
}

}  // namespace
