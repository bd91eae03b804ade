// The options both programs read: where the reading ends, what it gives,
// and which of a program's own options was given last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_parser.h"

namespace {

constexpr ProgramOption OWN[] = {{"-v", "--visible"}, {nullptr, "--raw"}};

struct OptionCase {
  std::vector<std::string> arguments;  // behind the program's name
  OptionsEnd end;
  bool quiet;
  int visible_at;
  int raw_at;
  int first_argument;               // where the reading ended at the arguments; else 0
  std::string unknown_option = "";  // where it ended at one
};

const OptionCase CASES[] = {
    {{}, OptionsEnd::arguments, false, 0, 0, 1},
    {{"p"}, OptionsEnd::arguments, false, 0, 0, 1},
    {{"-q", "p"}, OptionsEnd::arguments, true, 0, 0, 2},
    {{"--quiet", "-v", "--raw", "-v", "p"}, OptionsEnd::arguments, true, 4, 3, 5},
    {{"--visible", "--raw"}, OptionsEnd::arguments, false, 1, 2, 3},
    // "-" alone and an empty argument are arguments; "--" is dropped.
    {{"-", "-q"}, OptionsEnd::arguments, false, 0, 0, 1},
    {{"", "-q"}, OptionsEnd::arguments, false, 0, 0, 1},
    {{"-q", "--", "--help"}, OptionsEnd::arguments, true, 0, 0, 3},
    // An option after the first argument is an argument.
    {{"p", "-x", "--help"}, OptionsEnd::arguments, false, 0, 0, 1},
    // --help, --version and an unknown option end the reading at once.
    {{"-q", "--help", "-x"}, OptionsEnd::help, true, 0, 0, 0},
    {{"--version", "--help"}, OptionsEnd::version, false, 0, 0, 0},
    {{"-v", "-x", "--help"}, OptionsEnd::unknown_option, false, 1, 0, 0, "-x"},
    {{"--RAW"}, OptionsEnd::unknown_option, false, 0, 0, 0, "--RAW"},
    {{"---"}, OptionsEnd::unknown_option, false, 0, 0, 0, "---"},
};

TEST(OptionParser, ReadsTheTable) {
  for (const OptionCase& c : CASES) {
    std::vector<std::string> words = {"program"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string shown;
    for (const std::string& word : c.arguments) shown += " \"" + word + "\"";
    SCOPED_TRACE("arguments" + shown);

    const CommandLineOptions options =
        read_command_line_options(static_cast<int>(words.size()), argv.data(), OWN);
    EXPECT_EQ(options.end, c.end);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.given_at[0], c.visible_at);
    EXPECT_EQ(options.given_at[1], c.raw_at);
    EXPECT_EQ(options.first_argument, c.first_argument);
    if (c.end == OptionsEnd::unknown_option) {
      ASSERT_NE(options.unknown_option, nullptr);
      EXPECT_EQ(options.unknown_option, c.unknown_option);
    } else {
      EXPECT_EQ(options.unknown_option, nullptr);
    }
  }
}

}  // namespace
