// The options of both programs' command lines, read by the C library's
// getopt_long: -q and --quiet, -h and --help, --version, "--" that ends
// them, and a program's own options, anywhere among the arguments. Also
// the CommandLineAction that both programs' command lines yield, the
// report of a usage failure, and the warning for each argument that a
// program does not read.
#pragma once

#include <array>
#include <cstddef>
#include <span>

class PacketDiagnostics;

// One option of a program's own, by its spellings; either may be nullptr.
// An option that takes a value is given as "--charset=NAME" or as
// "--charset NAME" (a short form as "-c NAME" or "-cNAME").
struct ProgramOption {
  const char* short_form;  // as "-v"
  const char* long_form;   // as "--visible", or "--charset" of "--charset=NAME"
  bool takes_value = false;
};

// The most options of its own that a program may have.
inline constexpr std::size_t MOST_PROGRAM_OPTIONS = 8;

// What a command line asks of its program.
enum class CommandLineAction {
  run,            // every option was read; the arguments are gathered
  help,           // -h or --help
  version,        // --version
  usage_failure,  // an unknown option, a value missing or empty, too few arguments
};

struct CommandLineOptions {
  CommandLineAction action = CommandLineAction::run;
  bool quiet = false;  // -q or --quiet was given
  // For each of the program's own options, in the order given, when it was
  // read last, counting the options from 1 (each of a bundle such as -qv
  // on its own), or 0 where it was not given: of two options that set one
  // thing, the one with the higher number wins.
  std::array<int, MOST_PROGRAM_OPTIONS> given_at{};
  // For each option that takes a value, the value given last (borrowed from
  // argv, never empty); nullptr where not given.
  std::array<const char*, MOST_PROGRAM_OPTIONS> values{};
  // Where every option was read: argv[first_argument] to argv[argc - 1]
  // hold the arguments in the order given; first_argument is argc where
  // there is none.
  int first_argument = 0;
  // Where an option is a usage failure: the option as given (the whole
  // argument for one that is unknown, as "-2plus" or "--RAW"), and why.
  const char* failed_option = nullptr;
  const char* failure = nullptr;  // "unknown option", "missing value", "empty value"
};

// Reads the options wherever they stand among argv[1] to argv[argc - 1],
// in the manner of GNU programs, whatever POSIXLY_CORRECT says: bundles
// such as -qv, a value in the same argument or the next one (even one that
// begins with "-"). An argument that does not begin with "-", and "-"
// alone (standard input, say), is no option; "--" ends the options and is
// dropped, so that a file named "-x" can be given behind it. A long option
// is known by its whole name only, so that no abbreviation takes on
// another meaning when an option is added. -h, --help, --version and a
// usage failure end the reading at once. argv is rearranged as getopt_long
// rearranges it, the words of the options in front of the arguments, each
// group in its order. getopt_long keeps its state in the C library's
// globals, which this resets on each call: one caller at a time. `own`
// holds at most MOST_PROGRAM_OPTIONS options.
CommandLineOptions read_command_line_options(int argc, char** argv,
                                             std::span<const ProgramOption> own) noexcept;

// Reports the usage failure of `options` on standard error as
// "program: option: reason", followed by `usage` in the same write.
void report_option_failure(const char* program, const CommandLineOptions& options,
                           const char* usage) noexcept;

// Warns of each argument that the program does not read, by its text, as
// the program's other warnings are (left out when quiet).
void warn_of_ignored_arguments(std::span<char* const> ignored,
                               PacketDiagnostics& diagnostics) noexcept;
