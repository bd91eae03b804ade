// tarvik's names in a directory. A packet in a directory gets its name
// only once it is whole, so that a reader who takes whatever *.pkt it finds
// never takes one being written. It is written under the hidden name
// ".XXXXXXXX.tarvik" (XXXXXXXX eight lower-case hex digits), which also
// reserves the name "XXXXXXXX.pkt" against other runs; only a killed run
// leaves a hidden name behind. Where /proc is missing, so that a file made
// without a name cannot be given one, an output file is written under a
// hidden name too, and moved to its own once it holds the empty packet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_file.h"

inline constexpr std::size_t HIDDEN_NAME_SIZE = sizeof ".XXXXXXXX.tarvik";
inline constexpr std::size_t PACKET_NAME_SIZE = sizeof "XXXXXXXX.pkt";

// The hidden name that a file holds, and the directory, held open, that it
// stands in.
struct HiddenName {
  FileHandle directory = NO_FILE;
  char name[HIDDEN_NAME_SIZE] = {};  // empty once the file has left it
};

// The packet name "XXXXXXXX.pkt" of `number`.
void packet_name_of(std::uint32_t number, char (&name)[PACKET_NAME_SIZE]) noexcept;

// Creates a new file under the hidden name of `*number` (IN, OUT) in
// `directory` (with `parent`, in the directory that the name `directory`
// stands in), or of the first number after it (from ffffffff on to 0)
// whose hidden name is free and, with `reserve_packet`, whose packet name
// names nothing; *number is then that number. The hidden name is taken
// before the packet name is looked at, so that two runs never take one
// number. *hidden (OUT) holds the name and its directory. NO_FILE on
// failure, with nothing left open or made.
FileHandle create_hidden(const char* directory, bool parent, bool reserve_packet,
                         std::uint32_t* number, HiddenName* hidden) noexcept;

// Moves the file of `hidden` to `name`, never over anything that stands
// there (EEXIST), and lets its directory go. 0, or -1, and then
// discard_hidden removes the hidden name.
int publish_hidden(HiddenName* hidden, const char* name) noexcept;

// Gives the complete packet of `hidden` its packet name, once host_sync has
// brought it to disk: moves the hidden name to the packet name of *number
// and syncs the directory, which it then lets go. A packet name that
// something took meanwhile is never replaced: the packet goes to the next
// free number, in *number (OUT). 0, or -1, and then the packet name is
// gone again and discard_hidden removes what is left.
int take_packet_name(HiddenName* hidden, std::uint32_t* number) noexcept;

// Closes the file `file` of `hidden` (where it is open), which is not to be
// kept: its hidden name is removed and its directory let go. errno stays.
void discard_hidden(FileHandle file, HiddenName* hidden) noexcept;
