// tarvik's command line: options first, then the input packet, the output
// packet and the destination address.
#pragma once

enum class PacketHeaderLayout {
  TYPE_2_2,    // FSC-0045, with the domains
  TYPE_2PLUS,  // FSC-0048, with the points where its readers look for them
};

struct TarvikCommandLine {
  PacketHeaderLayout header_layout = PacketHeaderLayout::TYPE_2_2;
  const char* input = nullptr;  // the three arguments, borrowed from argv
  const char* output = nullptr;
  const char* address = nullptr;
  const char* unknown_option = nullptr;  // the option that was not understood
};

enum class CommandLineVerdict {
  CONVERT,  // every field but unknown_option is set
  USAGE,    // too few arguments, or an unknown option
};

// Reads the options up to the first argument that is not one ("--" ends
// them and is dropped, so that a file named "-x" can be given; "-" alone is
// an argument), then takes the next three arguments; any after them are
// ignored.
CommandLineVerdict parse_tarvik_command_line(int argc, char** argv,
                                             TarvikCommandLine* command_line) noexcept;
