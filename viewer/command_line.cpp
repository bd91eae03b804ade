// lumeno's command line.
#include "command_line.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* USAGE = "Usage:  lumeno [options] [packet]\n";

constexpr const char* HELP =
    "\nLists a type 3 ASCII packet or a type 2 packet on standard output;\n"
    "without <packet>, SAMPLE.3KT in the current directory; - reads standard\n"
    "input. On a terminal, control characters of the packet are shown\n"
    "visibly (^[, \\x9B); elsewhere every byte is written as it stands.\n\n"
    "Options, before the packet:\n"
    "  -q, --quiet    no warnings on standard error, only failures\n"
    "  -v, --visible  show control characters visibly, also into a file or pipe\n"
    "  --raw          write every byte as it stands, also to a terminal\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "  --             end the options\n";

}  // namespace

LumenoCommandLine read_lumeno_command_line(int argc, char** argv) noexcept {
  LumenoCommandLine line{LumenoAction::list, false, LumenoOutput::automatic, DEFAULT_PACKET_NAME};
  int next = 1;
  for (; next < argc && argv[next][0] == '-' && argv[next][1] != '\0'; ++next) {
    const char* option = argv[next];
    if (std::strcmp(option, "--") == 0) {
      ++next;
      break;
    }
    if (std::strcmp(option, "-q") == 0 || std::strcmp(option, "--quiet") == 0) {
      line.quiet = true;
    } else if (std::strcmp(option, "-v") == 0 || std::strcmp(option, "--visible") == 0) {
      line.output = LumenoOutput::visible;
    } else if (std::strcmp(option, "--raw") == 0) {
      line.output = LumenoOutput::raw;
    } else if (std::strcmp(option, "--help") == 0) {
      line.action = LumenoAction::help;
      return line;
    } else if (std::strcmp(option, "--version") == 0) {
      line.action = LumenoAction::version;
      return line;
    } else {
      std::fprintf(stderr, "lumeno: %s: unknown option\n%s", option, USAGE);
      line.action = LumenoAction::usage_failure;
      return line;
    }
  }
  if (next < argc) line.packet_name = argv[next];
  return line;
}

void print_lumeno_help() noexcept {
  std::fputs(USAGE, stdout);
  std::fputs(HELP, stdout);
}

void print_lumeno_version() noexcept { std::puts("lumeno (packet tools) " PACKET_TOOLS_VERSION); }
