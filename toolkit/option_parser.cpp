// The options of both programs' command lines.
#include "option_parser.h"

#include <cstdio>
#include <string_view>

namespace {

bool spelled(std::string_view argument, const char* form) noexcept {
  return form != nullptr && argument == form;
}

// The value of `argument` where it is `option` given as "--name=VALUE".
const char* value_of(const char* argument, const ProgramOption& option) noexcept {
  if (!option.takes_value || option.long_form == nullptr) return nullptr;
  const std::string_view name = option.long_form;
  const std::string_view given = argument;
  if (!given.starts_with(name) || given.size() == name.size() || given[name.size()] != '=')
    return nullptr;
  return argument + name.size() + 1;
}

// True where `argument` is `option`, given as the option takes it; its value
// into *value.
bool given_as(const char* argument, const ProgramOption& option, const char** value) noexcept {
  if (option.takes_value) {
    *value = value_of(argument, option);
    return *value != nullptr;
  }
  return spelled(argument, option.short_form) || spelled(argument, option.long_form);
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
    const char* value = nullptr;
    while (index < own.size() && index < MOST_PROGRAM_OPTIONS &&
           !given_as(argv[next], own[index], &value))
      ++index;
    if (index == own.size() || index == MOST_PROGRAM_OPTIONS) {
      options.end = OptionsEnd::unknown_option;
      options.unknown_option = argv[next];
      return options;
    }
    options.given_at[index] = next;
    if (value != nullptr) options.values[index] = value;
  }
  options.first_argument = next;
  return options;
}

void report_unknown_option(const char* program, const char* option, const char* usage) noexcept {
  std::fprintf(stderr, "%s: %s: unknown option\n%s", program, option, usage);
}
