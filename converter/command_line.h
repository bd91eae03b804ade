// tarvik's command line: options first, then the input packet, the output
// packet and the destination address.
#pragma once

enum class PacketHeaderLayout {
  TYPE_2_2,    // FSC-0045, with the domains
  TYPE_2PLUS,  // FSC-0048, with the points where its readers look for them
};

struct TarvikCommandLine {
  PacketHeaderLayout header_layout = PacketHeaderLayout::TYPE_2_2;
  bool quiet = false;            // -q, --quiet: no warnings on standard error
  const char* input = nullptr;   // the three arguments, borrowed from argv; "-"
  const char* output = nullptr;  // as the input is standard input
  const char* address = nullptr;
  const char* unknown_option = nullptr;  // the option that was not understood
};

enum class CommandLineVerdict {
  CONVERT,  // every field but unknown_option is set
  USAGE,    // too few arguments, or an unknown option
  HELP,     // --help
  VERSION,  // --version
};

// Reads the options up to the first argument that is not one ("--" ends
// them and is dropped, so that a file named "-x" can be given; "-" alone is
// an argument), then takes the next three arguments; any after them are
// ignored. --help and --version answer at once.
CommandLineVerdict parse_tarvik_command_line(int argc, char** argv,
                                             TarvikCommandLine* command_line) noexcept;

// The usage text, printed for a usage failure.
void print_tarvik_usage() noexcept;

// The usage text with a line per option, for --help.
void print_tarvik_help() noexcept;

// The program's name and version, for --version.
void print_tarvik_version() noexcept;
