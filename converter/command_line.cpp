// tarvik's command line.
#include "command_line.h"

#include <cstdio>

#include "option_parser.h"

namespace {

// tarvik's own options, besides those of both programs.
constexpr ProgramOption TARVIK_OPTIONS[] = {{nullptr, "--2plus"}};
constexpr std::size_t TWO_PLUS = 0;

constexpr const char* USAGE =
    "\n\ntarvik packet converter\nConverts type 3 ASCII packets to type 2\n\n"
    "Usage:  tarvik <type3Apacket> <type2packet> <to_address>\n\n"
    "<to_address> format:  Domain#Zone:Net/Node.Point\n\n";

constexpr const char* OPTIONS =
    "Options, before the other arguments:\n"
    "  --2plus      write the type 2+ packet header (FSC-0048), the header\n"
    "               that crashmail and ifgate read right\n"
    "  -q, --quiet  no warnings on standard error, only failures\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "  --           end the options\n\n"
    "<type3Apacket> - reads standard input.\n"
    "<to_address> may also be Zone:Net/Node[.Point][@Domain].\n";

}  // namespace

CommandLineVerdict parse_tarvik_command_line(int argc, char** argv,
                                             TarvikCommandLine* command_line) noexcept {
  *command_line = TarvikCommandLine{};
  const CommandLineOptions options = read_command_line_options(argc, argv, TARVIK_OPTIONS);
  switch (options.end) {
    case OptionsEnd::help:
      return CommandLineVerdict::HELP;
    case OptionsEnd::version:
      return CommandLineVerdict::VERSION;
    case OptionsEnd::unknown_option:
      command_line->unknown_option = options.unknown_option;
      return CommandLineVerdict::USAGE;
    case OptionsEnd::arguments:
      break;
  }
  if (options.given_at[TWO_PLUS] != 0) command_line->header_layout = PacketHeaderLayout::TYPE_2PLUS;
  command_line->quiet = options.quiet;
  const int next = options.first_argument;
  if (argc - next < 3) return CommandLineVerdict::USAGE;
  command_line->input = argv[next];
  command_line->output = argv[next + 1];
  command_line->address = argv[next + 2];
  return CommandLineVerdict::CONVERT;
}

void print_tarvik_usage() noexcept { std::fputs(USAGE, stdout); }

void print_tarvik_help() noexcept {
  std::fputs(USAGE, stdout);
  std::fputs(OPTIONS, stdout);
}

void print_tarvik_version() noexcept { std::puts("tarvik (packet tools) " PACKET_TOOLS_VERSION); }
