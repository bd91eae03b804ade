// lumeno's command line: the options, anywhere before "--", and the
// packet's name (SAMPLE.3KT where none is given); the help and version
// texts.
#pragma once

#include <span>

#include "option_parser.h"

// The form of the listing that the command line asks for.
enum class LumenoOutput {
  automatic,  // visible on a terminal, raw elsewhere
  visible,    // -v, --visible
  raw         // --raw
};

// What the run writes: the last of --json and -s, --summary.
enum class LumenoMode {
  listing,  // the listing
  json,     // --json: JSON Lines
  summary   // -s, --summary: a line per message
};

// The packet read when the command line names none.
inline constexpr const char* DEFAULT_PACKET_NAME = "SAMPLE.3KT";

struct LumenoCommandLine {
  CommandLineAction action = CommandLineAction::run;  // run: list the packet
  bool quiet = false;                                 // -q, --quiet: no warnings on standard error
  LumenoOutput output = LumenoOutput::automatic;      // the last of -v, --visible and --raw
  const char* packet_name = DEFAULT_PACKET_NAME;      // the packet; "-" for standard input
  bool decode = false;  // --decode: texts decoded also into a file or pipe
  // --charset=NAME: the character set of messages that name none, or one
  // that iconv does not know; nullptr where not given.
  const char* charset = nullptr;
  // Memory ran out while --charset's name was tried: the run ends for
  // want of memory, not for a name it could not judge.
  bool charset_out_of_memory = false;
  LumenoMode mode = LumenoMode::listing;     // the last of --json, -s and --summary
  std::span<char* const> ignored_arguments;  // those after the packet's name, borrowed
  // --check: every argument is a packet to check, borrowed; none where the
  // command line names none, and DEFAULT_PACKET_NAME is checked.
  bool check = false;
  std::span<char* const> packet_names;
};

// Reads the options wherever they stand before "--" (read_command_line_options),
// then the packet's name; the arguments after it are ignored, but with
// --check, where each is a packet. A usage failure (an unknown option, a
// value missing or empty, a character set that iconv does not know,
// --summary with --check) is reported on standard error with the usage.
LumenoCommandLine read_lumeno_command_line(int argc, char** argv) noexcept;

// The usage with a line per option, for --help.
void print_lumeno_help() noexcept;

// The program's name and version, for --version.
void print_lumeno_version() noexcept;
