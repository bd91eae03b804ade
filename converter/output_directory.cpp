// A directory as the output: the packet's name in it.
#include "output_directory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void set_packet_path(OutputDirectory* output) noexcept {
  const std::size_t length = std::strlen(output->name);
  const bool slash = length > 0 && output->name[length - 1] == '/';
  char packet[PACKET_NAME_SIZE];
  packet_name_of(output->number, packet);
  std::snprintf(output->path, sizeof output->path, "%s%s%s", output->name, slash ? "" : "/",
                packet);
}

void reserve_packet_name(OutputDirectory* output, HiddenName* hidden, const char* directory,
                         std::time_t now) noexcept {
  output->chosen = true;
  output->name = directory;
  output->number = static_cast<std::uint32_t>(now);
  output->reserved = create_hidden(directory, false, true, &output->number, hidden);
  if (output->reserved == NO_FILE) {
    output->reserve_error = errno;
    return;
  }
  set_packet_path(output);
}
