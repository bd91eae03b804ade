// Each option that a program's --help lists is described in its man page,
// as an item of the OPTIONS section, and the man page describes no other.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "help_texts.h"
#include "packet_files.h"
#include "test_cases.h"

namespace {

using Options = std::set<std::string>;

// The options of a help text: its lines that begin with two blanks and a
// "-" name them up to the next two blanks, as "-q, --quiet".
Options help_options(const std::string& help) {
  Options options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    const std::string names = line.substr(2, line.find("  ", 2) - 2);
    std::istringstream words(names);
    for (std::string word; std::getline(words, word, ',');) {
      if (word.front() == ' ') word.erase(0, 1);
      options.insert(word);
    }
  }
  return options;
}

// The options of a man page: the words beginning with "-" in the tag of
// each item (the line behind .TP) of its OPTIONS section, as in
// `.BR \-q ", " \-\-quiet`.
Options man_options(const std::string& page) {
  Options options;
  std::istringstream lines(page);
  bool in_options = false;
  bool tag_next = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    std::istringstream words(line.substr(line.find(' ') + 1));
    for (std::string word; words >> word;) {
      while (!word.empty() && (word.back() == ',' || word.back() == '"')) word.pop_back();
      if (word.size() > 1 && word.front() == '-') options.insert(word);
    }
  }
  return options;
}

std::string listed(const Options& options) {
  std::string text;
  for (const std::string& option : options) text += " " + option;
  return text;
}

struct ManPageCase {
  const char* name;
  const std::string* help;
  const char* page;
};

class ManPages : public ::testing::TestWithParam<ManPageCase> {};

TEST_P(ManPages, DescribeTheOptionsOfTheHelpText) {
  const Options in_help = help_options(*GetParam().help);
  ASSERT_GE(in_help.size(), 6U) << "the help text lists its options";
  const std::string page = read_file(std::string(MAN_DIRECTORY) + "/" + GetParam().page);
  ASSERT_FALSE(page.empty()) << GetParam().page;
  EXPECT_EQ(listed(man_options(page)), listed(in_help));
}

using table::PrintTo;

INSTANTIATE_TEST_SUITE_P(Programs, ManPages,
                         ::testing::Values(ManPageCase{"tarvik", &TARVIK_HELP, "tarvik.1"},
                                           ManPageCase{"lumeno", &LUMENO_HELP, "lumeno.1"}),
                         table::CaseName());

}  // namespace
