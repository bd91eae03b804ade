// The options of both programs' command lines.
#include "option_parser.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "packet_diagnostics.h"
#include "visible_form.h"

namespace {

// What getopt_long returns for each option: a long option's value is
// FIRST_CODE and up, past every byte, so that the option is known however
// it was spelled.
constexpr int FIRST_CODE = 256;
constexpr int QUIET = 0;
constexpr int HELP = 1;
constexpr int VERSION = 2;
constexpr int FIRST_OWN = 3;  // the program's own options from here, in their order
constexpr std::size_t BOTH_PROGRAMS = 3;

// "-": every argument is returned in its place, so that the order holds
// and POSIXLY_CORRECT does not end the options at the first argument;
// ":": a missing value is told from an unknown option, and getopt_long
// prints nothing of its own.
constexpr std::string_view OPTION_STRING_START = "-:qh";

// What the option of `code` is called where it was given as `word`.
const char* name_of(int code, const char* word, std::span<const ProgramOption> own) noexcept {
  const bool long_form = std::string_view(word).starts_with("--");
  switch (code) {
    case QUIET:
      return long_form ? "--quiet" : "-q";
    case HELP:
      return long_form ? "--help" : "-h";
    case VERSION:
      return "--version";
    default:
      break;
  }
  if (code < FIRST_OWN) return word;
  const ProgramOption& option = own[static_cast<std::size_t>(code - FIRST_OWN)];
  const char* name = long_form ? option.long_form : option.short_form;
  return name != nullptr ? name : word;
}

// The code of the short option `letter`, or -1 where the program has none
// (getopt_long returns only letters of the option string).
int short_code(int letter, std::span<const ProgramOption> own) noexcept {
  if (letter == 'q') return QUIET;
  if (letter == 'h') return HELP;
  for (std::size_t index = 0; index < own.size(); ++index) {
    const char* form = own[index].short_form;
    if (form != nullptr && form[1] == letter) return FIRST_OWN + static_cast<int>(index);
  }
  return -1;
}

// True where `word` spells the long option `name` whole, alone or with "=".
bool spelled_whole(std::string_view word, std::string_view name) noexcept {
  return word.starts_with(name) && (word.size() == name.size() || word[name.size()] == '=');
}

// The tables that getopt_long reads, made from the options of both programs
// and those of the program.
class OptionTables {
 public:
  explicit OptionTables(std::span<const ProgramOption> own) noexcept {
    std::size_t letters = OPTION_STRING_START.copy(letters_.data(), OPTION_STRING_START.size());
    std::size_t longs = 0;
    add_long("--quiet", QUIET, false, &longs);
    add_long("--help", HELP, false, &longs);
    add_long("--version", VERSION, false, &longs);
    for (std::size_t index = 0; index < own.size(); ++index) {
      const ProgramOption& option = own[index];
      if (option.short_form != nullptr) {
        letters_[letters++] = option.short_form[1];
        if (option.takes_value) letters_[letters++] = ':';
      }
      if (option.long_form != nullptr)
        add_long(option.long_form, FIRST_OWN + static_cast<int>(index), option.takes_value, &longs);
    }
    letters_[letters] = '\0';
    longs_[longs] = option{};
  }

  const char* letters() const noexcept { return letters_.data(); }
  const option* longs() const noexcept { return longs_.data(); }

 private:
  void add_long(const char* form, int code, bool takes_value, std::size_t* count) noexcept {
    longs_[(*count)++] =
        option{form + 2, takes_value ? required_argument : no_argument, nullptr, FIRST_CODE + code};
  }

  // Each short option and its ":", behind the start and before the NUL.
  std::array<char, OPTION_STRING_START.size() + 2 * MOST_PROGRAM_OPTIONS + 1> letters_{};
  std::array<option, BOTH_PROGRAMS + MOST_PROGRAM_OPTIONS + 1> longs_{};
};

// `options`, as far as they were read, ended by a usage failure.
CommandLineOptions failed(CommandLineOptions options, const char* option,
                          const char* failure) noexcept {
  options.action = CommandLineAction::usage_failure;
  options.failed_option = option;
  options.failure = failure;
  return options;
}

}  // namespace

CommandLineOptions read_command_line_options(int argc, char** argv,
                                             std::span<const ProgramOption> own) noexcept {
  own = own.first(std::min(own.size(), MOST_PROGRAM_OPTIONS));
  const OptionTables tables(own);
  CommandLineOptions options;
  // getopt_long reads argv[1] even where argc is 0.
  if (argc < 2) {
    options.first_argument = std::max(argc, 0);
    return options;
  }
  // 0 starts getopt_long afresh: the rest of a bundle that an earlier call
  // left unread, and POSIXLY_CORRECT read anew.
  optind = 0;
  opterr = 0;
  // argv[1] up to options_end hold the words of the options read so far,
  // the arguments follow them up to optind.
  int options_end = 1;
  int order = 0;
  for (;;) {
    const int word_at = std::max(optind, 1);
    const char* word = word_at < argc ? argv[word_at] : nullptr;
    const int result = getopt_long(argc, argv, tables.letters(), tables.longs(), nullptr);
    if (result == 1) continue;
    // The words just read (a bundle, an option and its value, or "--") go
    // behind the options before them, in front of the arguments.
    if (optind > word_at) {
      std::rotate(argv + options_end, argv + word_at, argv + optind);
      options_end += optind - word_at;
    }
    if (result == -1) break;
    if (result == '?') return failed(options, word, "unknown option");
    if (result == ':') {
      const int code = optopt >= FIRST_CODE ? optopt - FIRST_CODE : short_code(optopt, own);
      return failed(options, name_of(code, word, own), "missing value");
    }
    const bool long_form = result >= FIRST_CODE;
    const int code = long_form ? result - FIRST_CODE : short_code(result, own);
    // getopt_long also takes an abbreviation of a long option.
    if (code < 0 || (long_form && !spelled_whole(word, name_of(code, word, own))))
      return failed(options, word, "unknown option");
    ++order;
    if (code == QUIET) {
      options.quiet = true;
      continue;
    }
    if (code == HELP || code == VERSION) {
      options.action = code == HELP ? CommandLineAction::help : CommandLineAction::version;
      return options;
    }
    const auto index = static_cast<std::size_t>(code - FIRST_OWN);
    if (own[index].takes_value) {
      if (*optarg == '\0') return failed(options, name_of(code, word, own), "empty value");
      options.values[index] = optarg;
    }
    options.given_at[index] = order;
  }
  options.first_argument = options_end;
  return options;
}

void report_option_failure(const char* program, const CommandLineOptions& options,
                           const char* usage) noexcept {
  // The option is the user's word, which may hold anything: on a terminal
  // it is shown in the visible form, as every name from outside is.
  std::fprintf(stderr, "%s: ", program);
  pkt_print_visible(stderr, options.failed_option, pkt_output_form_of(STDERR_FILENO));
  std::fprintf(stderr, ": %s\n%s", options.failure, usage);
}

void warn_of_ignored_arguments(std::span<char* const> ignored,
                               PacketDiagnostics& diagnostics) noexcept {
  for (const char* argument : ignored) diagnostics.file_warning(argument, "extra argument ignored");
}
