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
    "Options, before or after the other arguments (up to --):\n"
    "  --2plus      write the type 2+ packet header (FSC-0048), the header\n"
    "               that crashmail and ifgate read right\n"
    "  -q, --quiet  no warnings on standard error, only failures\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "  --           end the options\n\n"
    "<type3Apacket> - reads standard input.\n"
    "<to_address> may also be Zone:Net/Node[.Point][@Domain].\n";

}  // namespace

TarvikCommandLine read_tarvik_command_line(int argc, char** argv) noexcept {
  TarvikCommandLine line;
  const CommandLineOptions options = read_command_line_options(argc, argv, TARVIK_OPTIONS);
  line.action = options.action;
  if (options.action == CommandLineAction::usage_failure) {
    report_option_failure("tarvik", options, "");
    std::fputs(USAGE, stdout);
  }
  if (options.action != CommandLineAction::run) return line;
  if (options.given_at[TWO_PLUS] != 0) line.header_layout = PacketHeaderLayout::TYPE_2PLUS;
  line.quiet = options.quiet;
  const int next = options.first_argument;
  if (argc - next < 3) {
    std::fputs("tarvik: three arguments needed; see --help\n", stderr);
    std::fputs(USAGE, stdout);
    line.action = CommandLineAction::usage_failure;
    return line;
  }
  line.input = argv[next];
  line.output = argv[next + 1];
  line.address = argv[next + 2];
  line.ignored_arguments =
      std::span<char* const>(argv + next + 3, static_cast<std::size_t>(argc - next - 3));
  return line;
}

void print_tarvik_help() noexcept {
  std::fputs(USAGE, stdout);
  std::fputs(OPTIONS, stdout);
}

void print_tarvik_version() noexcept { std::puts("tarvik (packet tools) " PACKET_TOOLS_VERSION); }
