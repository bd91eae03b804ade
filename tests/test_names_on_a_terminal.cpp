// File names and other texts from outside in what both programs write
// besides the listing: lumeno's diagnostics, tarvik's banner, its "Open
// of" line, its report of a bad address and its diagnostics. On a
// terminal they are in the visible form of the locale (a name that comes
// from a remote system could set the window's title); into a file or a
// pipe every byte is written as it stands.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "packet_files.h"
#include "run_on_terminal.h"
#include "run_program.h"
#include "type3_bytes.h"

namespace {

const std::string LUMENO = LUMENO_PATH;
const std::string TARVIK = TARVIK_PATH;

// A title set by OSC 0 and BEL, then U+202E, which reverses what follows.
const std::string NAME = "no\x1b]0;x\x07\xe2\x80\xaesuch";

struct Locale {
  const char* name;
  std::string shown;  // NAME as it is shown
};

const Locale LOCALES[] = {{"C.UTF-8", "no^[]0;x^G<U+202E>such"},
                          {"C", "no^[]0;x^G\xe2\\x80\xaesuch"}};

std::vector<std::pair<std::string, std::string>> environment(const Locale& locale) {
  return {{"LANG", locale.name}, {"LC_ALL", locale.name}};
}

// Each expected output with NAME's place filled as `name`.
struct Expected {
  std::vector<std::string> arguments;
  std::string output;  // standard error, then standard output
};

std::string filled(std::string text, const std::string& name) {
  for (std::size_t at = text.find("<N>"); at != std::string::npos; at = text.find("<N>", at))
    text.replace(at, 3, name), at += name.size();
  return text;
}

const std::string COUNT_0_MSGS_OPEN_ERROR =
    "\n\n\n ** \"Processed\" 0 msgs\n\nERROR: Open error (errno = 2)\n";

// The runs and what each writes, standard error first: it is written at
// once, standard output at the end.
const Expected RUNS[] = {
    {{LUMENO, "<N>"}, "lumeno: <N>: No such file or directory\n" + COUNT_0_MSGS_OPEN_ERROR},
    {{LUMENO, "-s", "<N>"}, "lumeno: <N>: No such file or directory\n" + COUNT_0_MSGS_OPEN_ERROR},
    // tarvik with a missing input of that name, and an output of it.
    {{TARVIK, "<N>", "<N>.pkt", "testnet#2:250/20"},
     "tarvik: <N>: No such file or directory\n\ntarvik packet converter\n<N> -=> <N>.pkt\n"
     "\n\n ** Converted 0 msgs\n\nERROR: Open error (errno = 2)\n"},
    // An output in a directory of that name, which does not exist.
    {{TARVIK, "in.3kt", "<N>/out.pkt", "testnet#2:250/20"},
     "tarvik: <N>/out.pkt: No such file or directory\n\ntarvik packet converter\n"
     "in.3kt -=> <N>/out.pkt\n\nOpen of <N>/out.pkt failed.\n"
     "\n\n ** Converted 0 msgs\n\nERROR: Open error (errno = 2)\n"},
    // A destination address holding the name.
    {{TARVIK, "in.3kt", "out.pkt", "2:250/<N>"},
     "tarvik: 2:250/<N>: not an address of the form Domain#Zone:Net/Node.Point or "
     "Zone:Net/Node.Point@Domain\n\nError in <to_address> \"2:250/<N>\"\n"},
};

std::vector<std::string> arguments_of(const Expected& run) {
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < run.arguments.size(); ++i)
    arguments.push_back(filled(run.arguments[i], NAME));
  return arguments;
}

TEST(NamesOnATerminal, AreInTheVisibleFormOfTheLocale) {
  for (const Locale& locale : LOCALES) {
    for (const Expected& run : RUNS) {
      SCOPED_TRACE(std::string(locale.name) + ": " + run.arguments[0] + " " + run.arguments[1] +
                   " " + (run.arguments.size() > 2 ? run.arguments[2] : ""));
      TempDir dir;
      dir.write("in.3kt", type3::header({}));
      const TerminalRun shown =
          run_on_terminal(run.arguments[0], arguments_of(run), dir.path(), environment(locale));
      if (!shown.started) GTEST_SKIP() << "no pseudo-terminal to be had";
      EXPECT_EQ(shown.output, filled(run.output, locale.shown));
    }
  }
}

// Into a pipe (standard output) and a file (standard error), the names are
// written as they stand.
TEST(NamesOnATerminal, AreTheirBytesIntoAFileOrAPipe) {
  for (const Expected& run : RUNS) {
    SCOPED_TRACE(run.arguments[0] + " " + run.arguments[1]);
    TempDir dir;
    dir.write("in.3kt", type3::header({}));
    RunOptions options;
    options.directory = dir.path();
    options.environment = environment(LOCALES[0]);
    const ProgramRun written = run_program(run.arguments[0], arguments_of(run), options);
    const std::string expected = filled(run.output, NAME);
    const std::size_t error_end = expected.find('\n') + 1;
    EXPECT_EQ(written.errors, expected.substr(0, error_end));
    EXPECT_EQ(written.output, expected.substr(error_end));
  }
}

}  // namespace
