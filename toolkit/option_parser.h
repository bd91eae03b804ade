// The options of both programs' command lines: -q and --quiet, --help and
// --version, "--" that ends them, and a program's own options.
#pragma once

#include <array>
#include <cstddef>
#include <span>

// One option of a program's own, by its spellings; either may be nullptr.
// An option that takes a value has only its long form, given as
// "--charset=NAME".
struct ProgramOption {
  const char* short_form;  // as "-v"
  const char* long_form;   // as "--visible", or "--charset" of "--charset=NAME"
  bool takes_value = false;
};

// The most options of its own that a program may have.
inline constexpr std::size_t MOST_PROGRAM_OPTIONS = 8;

// Where the reading of the options ended.
enum class OptionsEnd {
  arguments,       // at the first argument that is no option, or behind "--"
  help,            // at --help
  version,         // at --version
  unknown_option,  // at an option that neither the programs nor this one take
};

struct CommandLineOptions {
  OptionsEnd end = OptionsEnd::arguments;
  bool quiet = false;  // -q or --quiet was given
  // For each of the program's own options, in the order given, the index in
  // argv where it was given last, or 0 where it was not: of two options
  // that set one thing, the one with the higher index wins.
  std::array<int, MOST_PROGRAM_OPTIONS> given_at{};
  // For each option that takes a value, the value given last (what follows
  // the "=", borrowed from argv, possibly empty); nullptr where not given.
  std::array<const char*, MOST_PROGRAM_OPTIONS> values{};
  // Where the reading ended at the arguments, the index in argv of the
  // first of them: argc where there is none.
  int first_argument = 0;
  const char* unknown_option = nullptr;  // borrowed from argv
};

// Reads the options from argv[1] up to the first argument that is not one:
// an argument is an option when it begins with "-" and has more behind it,
// so that "-" alone is an argument (standard input, say); "--" ends the
// options and is dropped, so that a file named "-x" can be given. An option
// after the first argument is an argument as well. --help, --version and an
// unknown option end the reading at once; an option that takes a value is
// unknown without its "=". `own` holds at most
// MOST_PROGRAM_OPTIONS options.
CommandLineOptions read_command_line_options(int argc, char** argv,
                                             std::span<const ProgramOption> own) noexcept;

// Reports `option` on standard error as "program: option: unknown option",
// followed by `usage` in the same write.
void report_unknown_option(const char* program, const char* option, const char* usage) noexcept;
