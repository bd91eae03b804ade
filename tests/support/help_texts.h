// The texts that the programs show for their command lines, as the tests of
// the programs expect them and as the check against the man pages reads
// their options.
#pragma once

#include <string>

// What tarvik prints on standard output for a command line it cannot take.
inline const std::string TARVIK_USAGE =
    "\n\ntarvik packet converter\nConverts type 3 ASCII packets to type 2\n\n"
    "Usage:  tarvik <type3Apacket> <type2packet> <to_address>\n\n"
    "<to_address> format:  Domain#Zone:Net/Node.Point\n\n";

// tarvik --help: the usage, then a line per option.
inline const std::string TARVIK_HELP =
    TARVIK_USAGE +
    "Options, before or after the other arguments (up to --):\n"
    "  --2plus      write the type 2+ packet header (FSC-0048), the header\n"
    "               that crashmail and ifgate read right\n"
    "  -q, --quiet  no warnings on standard error, only failures\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "  --           end the options\n\n"
    "<type3Apacket> - reads standard input.\n"
    "<to_address> may also be Zone:Net/Node[.Point][@Domain].\n";

inline const std::string TARVIK_VERSION = "tarvik (packet tools) 1.0\n";

// What lumeno prints on standard error behind an unknown option.
inline const std::string LUMENO_USAGE =
    "Usage:  lumeno [options] [packet]\n"
    "        lumeno --check [options] [packet...]\n";

// lumeno --help: the usage, what the program does, a line per option.
inline const std::string LUMENO_HELP =
    LUMENO_USAGE +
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

inline const std::string LUMENO_VERSION = "lumeno (packet tools) 1.0\n";
