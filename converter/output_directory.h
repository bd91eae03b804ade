// A directory as the output: the packet's fresh name in it, reserved before
// the run so that the banner can name it, and given to the packet only once
// it is whole (see hidden_names.h).
#pragma once

#include <climits>
#include <cstdint>
#include <ctime>

#include "hidden_names.h"
#include "host_file.h"

struct OutputDirectory {
  // The output names a directory (or a link to one): the packet goes into it.
  bool chosen = false;
  const char* name = nullptr;     // the directory, as the command line gives it
  FileHandle reserved = NO_FILE;  // the packet's hidden file until it is created
  int reserve_error = 0;          // errno of a reservation that failed
  std::uint32_t number = 0;       // the packet name's eight hex digits
  bool named = false;             // the packet has its name
  // DIR/XXXXXXXX.pkt, which the banner and the reports name.
  char path[PATH_MAX + 16] = {};
};

// Reserves a packet name in `directory` for the run, the first free one from
// the number of seconds of `now` (its low 32 bits) on, under the hidden
// name in *hidden (OUT). Where it succeeds, the path is the packet's; where
// it fails, the refusal is the output's, reported once the run comes to
// create it.
void reserve_packet_name(OutputDirectory* output, HiddenName* hidden, const char* directory,
                         std::time_t now) noexcept;

// The path of the packet of `output->number`.
void set_packet_path(OutputDirectory* output) noexcept;
