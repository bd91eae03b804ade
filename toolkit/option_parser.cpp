// The options of both programs' command lines.
#include "option_parser.h"

#include <cstdio>
#include <string_view>

namespace {

bool spelled(std::string_view argument, const char* form) noexcept {
  return form != nullptr && argument == form;
}

}  // namespace

CommandLineOptions read_command_line_options(int argc, char** argv,
                                             std::span<const ProgramOption> own) noexcept {
  CommandLineOptions options;
  int next = 1;
  for (; next < argc; ++next) {
    const std::string_view argument = argv[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument.size() < 2 || argument[0] != '-') break;
    if (argument == "-q" || argument == "--quiet") {
      options.quiet = true;
      continue;
    }
    if (argument == "--help" || argument == "--version") {
      options.end = argument == "--help" ? OptionsEnd::help : OptionsEnd::version;
      return options;
    }
    std::size_t index = 0;
    while (index < own.size() && index < MOST_PROGRAM_OPTIONS &&
           !spelled(argument, own[index].short_form) && !spelled(argument, own[index].long_form))
      ++index;
    if (index == own.size() || index == MOST_PROGRAM_OPTIONS) {
      options.end = OptionsEnd::unknown_option;
      options.unknown_option = argv[next];
      return options;
    }
    options.given_at[index] = next;
  }
  options.first_argument = next;
  return options;
}

void report_unknown_option(const char* program, const char* option, const char* usage) noexcept {
  std::fprintf(stderr, "%s: %s: unknown option\n%s", program, option, usage);
}
