// tarvik's hidden names and packet names, made with the output operations
// of the host-file layer.
#include "hidden_names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_output.h"

namespace {

// How many numbers a reservation tries before it gives up (EEXIST): a
// directory holding this many packets in a row is not waiting for more.
constexpr std::uint32_t MOST_NUMBERS_TRIED = 65536;

void hidden_name_of(std::uint32_t number, char (&name)[HIDDEN_NAME_SIZE]) noexcept {
  std::snprintf(name, sizeof name, ".%08x.tarvik", static_cast<unsigned>(number));
}

// Takes the hidden name of `*number` or of the first free number after it
// in `directory`, for a new file (`from` null: *file OUT is its handle) or
// as a second name of the file hidden as `from`. With `packet_free`, a
// number whose packet name names something is passed over as well. 0, or
// -1.
int take_hidden_name(FileHandle directory, const char* from, bool packet_free,
                     std::uint32_t* number, char (&hidden)[HIDDEN_NAME_SIZE],
                     FileHandle* file) noexcept {
  for (std::uint32_t tried = 0; tried < MOST_NUMBERS_TRIED; ++tried, ++*number) {
    hidden_name_of(*number, hidden);
    FileHandle opened = NO_FILE;
    const bool taken = from == nullptr ? (opened = host_create_in(directory, hidden)) != NO_FILE
                                       : host_link_name(directory, from, directory, hidden) == 0;
    if (!taken && errno == EEXIST) continue;
    if (!taken) return -1;
    if (packet_free) {
      char packet[PACKET_NAME_SIZE];
      packet_name_of(*number, packet);
      const int exists = host_name_exists(directory, packet);
      if (exists != 0) {
        if (opened != NO_FILE)
          host_discard(opened, directory, hidden);
        else
          host_remove_name(directory, hidden);
        if (exists > 0) continue;
        return -1;
      }
    }
    if (file != nullptr) *file = opened;
    return 0;
  }
  errno = EEXIST;
  return -1;
}

// Lets the directory of `hidden` go.
void let_go(HiddenName* hidden) noexcept {
  host_close_directory(hidden->directory);
  hidden->directory = NO_FILE;
  hidden->name[0] = '\0';
}

}  // namespace

void packet_name_of(std::uint32_t number, char (&name)[PACKET_NAME_SIZE]) noexcept {
  std::snprintf(name, sizeof name, "%08x.pkt", static_cast<unsigned>(number));
}

FileHandle create_hidden(const char* directory, bool parent, bool reserve_packet,
                         std::uint32_t* number, HiddenName* hidden) noexcept {
  hidden->directory = host_open_directory(directory, parent);
  if (hidden->directory == NO_FILE) return NO_FILE;
  FileHandle file = NO_FILE;
  if (take_hidden_name(hidden->directory, nullptr, reserve_packet, number, hidden->name, &file) !=
      0) {
    let_go(hidden);
    return NO_FILE;
  }
  return file;
}

int publish_hidden(HiddenName* hidden, const char* name) noexcept {
  if (host_move_name(hidden->directory, hidden->name, NO_FILE, name) != 0) return -1;
  let_go(hidden);
  return 0;
}

int take_packet_name(HiddenName* hidden, std::uint32_t* number) noexcept {
  if (hidden->name[0] == '\0') {
    errno = EBADF;
    return -1;
  }
  char packet[PACKET_NAME_SIZE];
  for (;;) {
    packet_name_of(*number, packet);
    if (host_move_name(hidden->directory, hidden->name, hidden->directory, packet) == 0) break;
    if (errno != EEXIST) return -1;
    // Something that keeps no reservation took the name: the packet takes
    // the next free number's hidden name as a second one, and then its
    // packet name.
    char next[HIDDEN_NAME_SIZE];
    ++*number;
    if (take_hidden_name(hidden->directory, hidden->name, true, number, next, nullptr) != 0)
      return -1;
    host_remove_name(hidden->directory, hidden->name);
    std::memcpy(hidden->name, next, sizeof next);
  }
  hidden->name[0] = '\0';
  // The name itself is on disk only once its directory is.
  if (host_sync(hidden->directory) != 0) {
    host_remove_name(hidden->directory, packet);
    return -1;
  }
  let_go(hidden);
  return 0;
}

void discard_hidden(FileHandle file, HiddenName* hidden) noexcept {
  const int error = errno;
  if (file != NO_FILE)
    host_discard(file, hidden->directory, hidden->name);
  else if (hidden->name[0] != '\0')
    host_remove_name(hidden->directory, hidden->name);
  let_go(hidden);
  errno = error;
}
