// lumeno's command line.
#include "command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "charset_decoder.h"
#include "charset_names.h"
#include "option_parser.h"
#include "visible_form.h"

namespace {

// lumeno's own options, besides those of both programs.
constexpr ProgramOption LUMENO_OPTIONS[] = {
    {"-v", "--visible"}, {nullptr, "--raw"},  {nullptr, "--decode"}, {nullptr, "--charset", true},
    {nullptr, "--json"}, {"-s", "--summary"}, {nullptr, "--check"}};
constexpr std::size_t VISIBLE = 0;
constexpr std::size_t RAW = 1;
constexpr std::size_t DECODE = 2;
constexpr std::size_t CHARSET = 3;
constexpr std::size_t JSON = 4;
constexpr std::size_t SUMMARY = 5;
constexpr std::size_t CHECK = 6;

constexpr const char* USAGE =
    "Usage:  lumeno [options] [packet]\n"
    "        lumeno --check [options] [packet...]\n";

constexpr const char* HELP =
    "\nLists a type 3 ASCII packet or a type 2 packet on standard output;\n"
    "without <packet>, SAMPLE.3KT in the current directory; - reads standard\n"
    "input. On a terminal, control characters of the packet are shown\n"
    "visibly (^[, \\x9B), and the texts of a message that names its character\n"
    "set (CHRS, CODEPAGE) are decoded into the locale's; elsewhere every byte\n"
    "is written as it stands.\n\n"
    "Options, before or after the packet (up to --):\n"
    "  -q, --quiet     no warnings on standard error, only failures\n"
    "  -v, --visible   show control characters visibly, also into a file or pipe\n"
    "  --raw           write every byte as it stands, also to a terminal\n"
    "  --decode        decode the texts, also into a file or pipe\n"
    "  --charset=NAME  decode messages that name no character set that iconv\n"
    "                  knows from NAME; also --charset NAME\n"
    "  --json          write JSON Lines: the packet header, each message, the end\n"
    "  -s, --summary   write one line per message and the count line\n"
    "  --check         list no packet, but what departs from its formats: a line\n"
    "                  per finding (with --json an object), then a summary line,\n"
    "                  for each packet named; with -q nothing on standard output\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "  --              end the options\n";

enum class CharsetCheck { known, unknown, out_of_memory };

// Whether iconv knows the character set that `name` gives, an identifier
// of FTS-5003 or a name of iconv's own. A decoder that did not open sets
// errno as iconv_open does: ENOMEM where memory ran out, which says
// nothing of the name.
CharsetCheck check_charset(const char* name) noexcept {
  char iconv_name[CHARSET_NAME_ROOM];
  if (!iconv_charset_name(CharsetIdentifier{name, false}, iconv_name)) return CharsetCheck::unknown;
  const int error_before = errno;
  errno = 0;
  const bool open =
      CharsetDecoder(iconv_name, "UTF-8", CharsetDecoder::Conversion::by_iconv_alone).is_open();
  const bool out_of_memory = !open && errno == ENOMEM;
  errno = error_before;
  if (open) return CharsetCheck::known;
  return out_of_memory ? CharsetCheck::out_of_memory : CharsetCheck::unknown;
}

}  // namespace

LumenoCommandLine read_lumeno_command_line(int argc, char** argv) noexcept {
  LumenoCommandLine line;
  const CommandLineOptions options = read_command_line_options(argc, argv, LUMENO_OPTIONS);
  line.action = options.action;
  if (options.action == CommandLineAction::usage_failure)
    report_option_failure("lumeno", options, USAGE);
  if (options.action != CommandLineAction::run) return line;
  line.quiet = options.quiet;
  // The last of -v, --visible and --raw counts.
  const int visible_at = options.given_at[VISIBLE];
  const int raw_at = options.given_at[RAW];
  if (visible_at != raw_at)
    line.output = visible_at > raw_at ? LumenoOutput::visible : LumenoOutput::raw;
  line.decode = options.given_at[DECODE] != 0;
  line.charset = options.values[CHARSET];
  const CharsetCheck check =
      line.charset != nullptr ? check_charset(line.charset) : CharsetCheck::known;
  if (check == CharsetCheck::unknown) {
    std::fputs("lumeno: ", stderr);
    pkt_print_visible(stderr, line.charset, pkt_output_form_of(STDERR_FILENO));
    std::fprintf(stderr, ": unknown character set\n%s", USAGE);
    line.action = CommandLineAction::usage_failure;
    return line;
  }
  line.charset_out_of_memory = check == CharsetCheck::out_of_memory;
  // The last of --json, -s and --summary counts.
  const int json_at = options.given_at[JSON];
  const int summary_at = options.given_at[SUMMARY];
  if (json_at != summary_at)
    line.mode = json_at > summary_at ? LumenoMode::json : LumenoMode::summary;
  line.check = options.given_at[CHECK] != 0;
  if (line.check && line.mode == LumenoMode::summary) {
    std::fprintf(stderr, "lumeno: --summary: not with --check\n%s", USAGE);
    line.action = CommandLineAction::usage_failure;
    return line;
  }
  // --check reads every argument as a packet.
  if (line.check) {
    if (options.first_argument < argc)
      line.packet_names = std::span<char* const>(
          argv + options.first_argument, static_cast<std::size_t>(argc - options.first_argument));
    return line;
  }
  if (options.first_argument < argc) {
    line.packet_name = argv[options.first_argument];
    line.ignored_arguments =
        std::span<char* const>(argv + options.first_argument + 1,
                               static_cast<std::size_t>(argc - options.first_argument - 1));
  }
  return line;
}

void print_lumeno_help() noexcept {
  std::fputs(USAGE, stdout);
  std::fputs(HELP, stdout);
}

void print_lumeno_version() noexcept { std::puts("lumeno (packet tools) " PACKET_TOOLS_VERSION); }
