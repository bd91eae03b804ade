// tarvik's command line: the options, anywhere before "--", and the input
// packet, the output packet and the destination address; the usage, help
// and version texts.
#pragma once

#include <span>

#include "option_parser.h"

enum class PacketHeaderLayout {
  TYPE_2_2,    // FSC-0045, with the domains
  TYPE_2PLUS,  // FSC-0048, with the points where its readers look for them
};

struct TarvikCommandLine {
  CommandLineAction action = CommandLineAction::run;  // run: convert the packet
  PacketHeaderLayout header_layout = PacketHeaderLayout::TYPE_2_2;
  bool quiet = false;            // -q, --quiet: no warnings on standard error
  const char* input = nullptr;   // the three arguments, borrowed from argv; "-"
  const char* output = nullptr;  // as the input is standard input
  const char* address = nullptr;
  std::span<char* const> ignored_arguments;  // those after the third, borrowed
};

// Reads the options wherever they stand before "--" (read_command_line_options),
// then takes the first three arguments; any after them are ignored. Where
// the action is run, the three are set. A usage failure (an unknown option,
// fewer than three arguments) is reported with a line on standard error and
// the usage text on standard output.
TarvikCommandLine read_tarvik_command_line(int argc, char** argv) noexcept;

// The usage with a line per option, for --help.
void print_tarvik_help() noexcept;

// The program's name and version, for --version.
void print_tarvik_version() noexcept;
