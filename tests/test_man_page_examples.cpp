// Every example of the man pages, run as it stands: each page's commands
// in turn, by the shell, in a directory that holds the sample packet as
// SAMPLE.3KT, both programs first on the search path. Each ends without a
// failure, says nothing on standard error, and writes what the page shows
// behind it, as a terminal shows it; a JSON line whose text the page
// shortens ("...") is the program's in every other field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "documented_examples.h"
#include "packet_files.h"
#include "run_program.h"
#include "test_cases.h"

namespace {

using Json = nlohmann::json;

// Whether `written` is the line that a page shows as `shown`: the same
// bytes, or, where the page shows a JSON object, the same object but for
// its texts that end with "...", of which the program's begin with what
// stands before it.
bool shows_as(const std::string& written, const std::string& shown) {
  if (written == shown) return true;
  Json page = Json::parse(shown, nullptr, false);
  Json program = Json::parse(written, nullptr, false);
  if (!page.is_object() || !program.is_object()) return false;
  for (auto field = page.begin(); field != page.end();) {
    const std::string key = field.key();
    const bool shortened = field->is_string() && field->get<std::string>().ends_with("...");
    if (!shortened) {
      ++field;
      continue;
    }
    const std::string start =
        field->get<std::string>().substr(0, field->get<std::string>().size() - 3);
    if (!program[key].is_string() || !program[key].get<std::string>().starts_with(start))
      return false;
    field = page.erase(field);
    program.erase(key);
  }
  return page == program;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream input(text);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  return lines;
}

struct PageCase {
  const char* name;
  const char* page;
};

class ManPageExamples : public ::testing::TestWithParam<PageCase> {};

TEST_P(ManPageExamples, RunAsTheyStandAndShowWhatTheProgramsWrite) {
  const std::string page = read_file(std::string(MAN_DIRECTORY) + "/" + GetParam().page);
  ASSERT_FALSE(page.empty()) << GetParam().page;
  const std::vector<DocumentedExample> examples = man_page_examples(page);
  ASSERT_GE(examples.size(), 3U) << "the page has its examples";
  TempDir dir;
  dir.write("SAMPLE.3KT", read_file(SAMPLE_PATH));
  for (const DocumentedExample& example : examples) {
    SCOPED_TRACE(example.command);
    const ProgramRun run = run_script(example.command, dir.path(), {TARVIK_PATH, LUMENO_PATH});
    EXPECT_FALSE(run_failed(run)) << run.exit_status;
    EXPECT_EQ(run.errors, "");
    const std::string written = as_a_terminal_shows(run.output);
    const std::vector<std::string> written_lines = lines_of(written);
    const std::vector<std::string> shown_lines = lines_of(example.shown);
    bool same = written_lines.size() == shown_lines.size() &&
                written.ends_with('\n') == example.shown.ends_with('\n');
    for (std::size_t i = 0; same && i < shown_lines.size(); ++i)
      same = shows_as(written_lines[i], shown_lines[i]);
    EXPECT_TRUE(same) << "the page shows:\n" << example.shown << "the program writes:\n" << written;
  }
}

using table::PrintTo;

INSTANTIATE_TEST_SUITE_P(Pages, ManPageExamples,
                         ::testing::Values(PageCase{"tarvik", "tarvik.1"},
                                           PageCase{"lumeno", "lumeno.1"}),
                         table::CaseName());

}  // namespace
