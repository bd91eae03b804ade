// tarvik's command line.
#include "command_line.h"

#include <string_view>

CommandLineVerdict parse_tarvik_command_line(int argc, char** argv,
                                             TarvikCommandLine* command_line) noexcept {
  *command_line = TarvikCommandLine{};
  int next = 1;
  for (; next < argc; ++next) {
    const std::string_view argument = argv[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument.size() < 2 || argument[0] != '-') break;
    if (argument == "--2plus") {
      command_line->header_layout = PacketHeaderLayout::TYPE_2PLUS;
    } else {
      command_line->unknown_option = argv[next];
      return CommandLineVerdict::USAGE;
    }
  }
  if (argc - next < 3) return CommandLineVerdict::USAGE;
  command_line->input = argv[next];
  command_line->output = argv[next + 1];
  command_line->address = argv[next + 2];
  return CommandLineVerdict::CONVERT;
}
