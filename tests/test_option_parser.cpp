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

// An option with a value is given as "--name=VALUE"; the last value counts,
// an empty one too, and the name alone or with more letters is unknown.
TEST(OptionParser, ReadsValues) {
  constexpr ProgramOption WITH_VALUE[] = {{"-v", "--visible"}, {nullptr, "--charset", true}};
  struct ValueCase {
    std::vector<std::string> arguments;
    OptionsEnd end;
    int given_at;
    const char* value;  // nullptr: none
  };
  const ValueCase cases[] = {
      {{"--charset=CP866", "p"}, OptionsEnd::arguments, 1, "CP866"},
      {{"--charset=CP866", "-v", "--charset=LATIN-1"}, OptionsEnd::arguments, 3, "LATIN-1"},
      {{"--charset=", "p"}, OptionsEnd::arguments, 1, ""},
      {{"--charset=A=B"}, OptionsEnd::arguments, 1, "A=B"},
      {{"-v", "p"}, OptionsEnd::arguments, 0, nullptr},
      {{"--charset", "CP866"}, OptionsEnd::unknown_option, 0, nullptr},
      {{"--charsets=CP866"}, OptionsEnd::unknown_option, 0, nullptr},
      {{"--visible=yes"}, OptionsEnd::unknown_option, 0, nullptr},
  };
  for (const ValueCase& c : cases) {
    std::vector<std::string> words = {"program"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    SCOPED_TRACE(c.arguments.front());
    const CommandLineOptions options =
        read_command_line_options(static_cast<int>(words.size()), argv.data(), WITH_VALUE);
    EXPECT_EQ(options.end, c.end);
    EXPECT_EQ(options.given_at[1], c.given_at);
    EXPECT_EQ(options.values[0], nullptr);
    if (c.value == nullptr)
      EXPECT_EQ(options.values[1], nullptr);
    else
      EXPECT_STREQ(options.values[1], c.value);
  }
}

}  // namespace
