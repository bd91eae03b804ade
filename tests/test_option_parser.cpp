// The options both programs read: where they stand, how they are spelled,
// what the reading gives, and which of a program's own options was given
// last.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "option_parser.h"

namespace {

constexpr ProgramOption OWN[] = {
    {"-v", "--visible"}, {nullptr, "--raw"}, {"-s", "--summary"}, {nullptr, "--charset", true}};

using Words = std::vector<std::string>;

struct OptionCase {
  Words arguments;  // behind the program's name
  CommandLineAction action = CommandLineAction::run;
  bool quiet = false;
  int visible_at = 0;  // the order of the last -v, --visible; 0: not given
  int raw_at = 0;
  int summary_at = 0;
  const char* charset = nullptr;  // the value given last; nullptr: none
  Words rest = {};                // the arguments, where the action is run
  std::string failed_option = "";
  std::string failure = "";
};

constexpr CommandLineAction RUN = CommandLineAction::run;
constexpr CommandLineAction HELP = CommandLineAction::help;
constexpr CommandLineAction VERSION = CommandLineAction::version;
constexpr CommandLineAction FAILURE = CommandLineAction::usage_failure;

const OptionCase CASES[] = {
    {.arguments = {}},
    {.arguments = {"p"}, .rest = {"p"}},
    {.arguments = {"-q", "p"}, .quiet = true, .rest = {"p"}},
    {.arguments = {"--quiet", "-v", "--raw", "-v", "p"},
     .quiet = true,
     .visible_at = 4,
     .raw_at = 3,
     .rest = {"p"}},
    {.arguments = {"--visible", "--raw"}, .visible_at = 1, .raw_at = 2},
    // Options stand anywhere among the arguments, which keep their order.
    {.arguments = {"p", "-v"}, .visible_at = 1, .rest = {"p"}},
    {.arguments = {"a", "--raw", "b", "-q", "c", "--visible"},
     .quiet = true,
     .visible_at = 3,
     .raw_at = 1,
     .rest = {"a", "b", "c"}},
    {.arguments = {"p", "-x", "--help"},
     .action = FAILURE,
     .failed_option = "-x",
     .failure = "unknown option"},
    {.arguments = {"p", "--version"}, .action = VERSION},
    // A bundle of short options is each of them in turn.
    {.arguments = {"-qv", "p"}, .quiet = true, .visible_at = 2, .rest = {"p"}},
    {.arguments = {"-vsv"}, .visible_at = 3, .summary_at = 2},
    {.arguments = {"--raw", "-sv"}, .visible_at = 3, .raw_at = 1, .summary_at = 2},
    // An unknown option is named by the whole argument that holds it.
    {.arguments = {"-vx"},
     .action = FAILURE,
     .visible_at = 1,
     .failed_option = "-vx",
     .failure = "unknown option"},
    {.arguments = {"-2plus"},
     .action = FAILURE,
     .failed_option = "-2plus",
     .failure = "unknown option"},
    {.arguments = {"-qh"}, .action = HELP, .quiet = true},
    // "-" alone and an empty argument are arguments; "--" ends the options
    // and is dropped.
    {.arguments = {"-", "-q"}, .quiet = true, .rest = {"-"}},
    {.arguments = {"", "-q"}, .quiet = true, .rest = {""}},
    {.arguments = {"-q", "--", "--help"}, .quiet = true, .rest = {"--help"}},
    {.arguments = {"a", "--", "-v", "--"}, .rest = {"a", "-v", "--"}},
    {.arguments = {"a", "-v", "--"}, .visible_at = 1, .rest = {"a"}},
    // -h, --help, --version and a usage failure end the reading at once.
    {.arguments = {"-q", "--help", "-x"}, .action = HELP, .quiet = true},
    {.arguments = {"-h"}, .action = HELP},
    {.arguments = {"--version", "--help"}, .action = VERSION},
    {.arguments = {"-v", "-x", "--help"},
     .action = FAILURE,
     .visible_at = 1,
     .failed_option = "-x",
     .failure = "unknown option"},
    {.arguments = {"--RAW"},
     .action = FAILURE,
     .failed_option = "--RAW",
     .failure = "unknown option"},
    {.arguments = {"---"}, .action = FAILURE, .failed_option = "---", .failure = "unknown option"},
    {.arguments = {"-V"}, .action = FAILURE, .failed_option = "-V", .failure = "unknown option"},
    {.arguments = {"--visible=yes"},
     .action = FAILURE,
     .failed_option = "--visible=yes",
     .failure = "unknown option"},
    // A long option is known by its whole name: no abbreviation, not even
    // one that only one option begins with.
    {.arguments = {"--vis"},
     .action = FAILURE,
     .failed_option = "--vis",
     .failure = "unknown option"},
    {.arguments = {"--vers"},
     .action = FAILURE,
     .failed_option = "--vers",
     .failure = "unknown option"},
    {.arguments = {"--char=X"},
     .action = FAILURE,
     .failed_option = "--char=X",
     .failure = "unknown option"},
    {.arguments = {"--charsets=CP866"},
     .action = FAILURE,
     .failed_option = "--charsets=CP866",
     .failure = "unknown option"},
    // A value behind "=" or as the next argument, whatever it begins with;
    // the last one counts.
    {.arguments = {"--charset=CP866", "p"}, .charset = "CP866", .rest = {"p"}},
    {.arguments = {"--charset", "CP866", "p"}, .charset = "CP866", .rest = {"p"}},
    {.arguments = {"p", "--charset", "CP866"}, .charset = "CP866", .rest = {"p"}},
    {.arguments = {"--charset=CP866", "-v", "--charset", "LATIN-1"},
     .visible_at = 2,
     .charset = "LATIN-1"},
    {.arguments = {"--charset=A=B"}, .charset = "A=B"},
    {.arguments = {"--charset", "-v", "p"}, .charset = "-v", .rest = {"p"}},
    {.arguments = {"--charset", "--", "-v"}, .visible_at = 2, .charset = "--"},
    {.arguments = {"--charset", "-"}, .charset = "-"},
    // A value that is missing or empty is a usage failure, named by the
    // option.
    {.arguments = {"p", "--charset"},
     .action = FAILURE,
     .failed_option = "--charset",
     .failure = "missing value"},
    {.arguments = {"--charset="},
     .action = FAILURE,
     .failed_option = "--charset",
     .failure = "empty value"},
    {.arguments = {"--charset", "", "p"},
     .action = FAILURE,
     .failed_option = "--charset",
     .failure = "empty value"},
};

std::string shown(const Words& words) {
  std::string text;
  for (const std::string& word : words) text += " \"" + word + "\"";
  return text;
}

// Reads `arguments` behind a program's name, checks the reading against
// `c`, and gives the arguments that it left at the end of argv.
void expect_read(const OptionCase& c) {
  Words words = {"program"};
  words.insert(words.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  const CommandLineOptions options = read_command_line_options(argc, argv.data(), OWN);
  EXPECT_EQ(options.action, c.action);
  EXPECT_EQ(options.quiet, c.quiet);
  EXPECT_EQ(options.given_at[0], c.visible_at);
  EXPECT_EQ(options.given_at[1], c.raw_at);
  EXPECT_EQ(options.given_at[2], c.summary_at);
  if (c.charset == nullptr)
    EXPECT_EQ(options.values[3], nullptr);
  else
    EXPECT_STREQ(options.values[3], c.charset);
  EXPECT_EQ(options.values[0], nullptr);
  if (c.action == RUN) {
    ASSERT_GE(options.first_argument, 1);
    ASSERT_LE(options.first_argument, argc);
    EXPECT_EQ(shown(Words(argv.begin() + options.first_argument, argv.end() - 1)), shown(c.rest));
    EXPECT_EQ(argv[0], words[0].data());
  }
  if (c.action == FAILURE) {
    ASSERT_NE(options.failed_option, nullptr);
    ASSERT_NE(options.failure, nullptr);
    EXPECT_EQ(options.failed_option, c.failed_option);
    EXPECT_EQ(options.failure, c.failure);
  } else {
    EXPECT_EQ(options.failed_option, nullptr);
    EXPECT_EQ(options.failure, nullptr);
  }
}

// POSIXLY_CORRECT set or not as the test asks, and as it was behind it.
class PosixlyCorrect {
 public:
  explicit PosixlyCorrect(bool set) {
    const char* value = std::getenv("POSIXLY_CORRECT");
    if (value != nullptr) before_ = value;
    if (set)
      ::setenv("POSIXLY_CORRECT", "1", 1);
    else
      ::unsetenv("POSIXLY_CORRECT");
  }
  PosixlyCorrect(const PosixlyCorrect&) = delete;
  PosixlyCorrect& operator=(const PosixlyCorrect&) = delete;
  ~PosixlyCorrect() {
    if (before_.has_value())
      ::setenv("POSIXLY_CORRECT", before_->c_str(), 1);
    else
      ::unsetenv("POSIXLY_CORRECT");
  }

 private:
  std::optional<std::string> before_;
};

// The whole table in one process, each reading behind the one before: the
// state that getopt_long keeps does not carry over. With POSIXLY_CORRECT
// set, which makes getopt_long end the options at the first argument
// unless told otherwise, the readings are the same.
TEST(OptionParser, ReadsTheTable) {
  for (const bool posixly_correct : {false, true}) {
    const PosixlyCorrect environment(posixly_correct);
    for (const OptionCase& c : CASES) {
      SCOPED_TRACE(std::string(posixly_correct ? "POSIXLY_CORRECT," : "") + "arguments" +
                   shown(c.arguments));
      expect_read(c);
    }
  }
}

// A reading that ends inside a bundle (at -h of -hv) leaves the rest of it
// behind in getopt_long's state; the next reading starts afresh all the
// same, on other arguments.
TEST(OptionParser, StartsAfreshBehindAReadingThatEndedInABundle) {
  expect_read({.arguments = {"-hv"}, .action = HELP});
  expect_read({.arguments = {"p"}, .rest = {"p"}});
  expect_read({.arguments = {"-qhs"}, .action = HELP, .quiet = true});
  expect_read({.arguments = {"-s", "q"}, .summary_at = 1, .rest = {"q"}});
}

}  // namespace
