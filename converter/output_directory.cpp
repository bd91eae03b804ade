// A directory as the output: the packet's name in it.
#include "output_directory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void set_packet_path(OutputDirectory* output) noexcept {
  const std::size_t length = std::strlen(output->name);
  const bool slash = length > 0 && output->name[length - 1] == '/';
  std::snprintf(output->path, sizeof output->path, "%s%s%08x.pkt", output->name, slash ? "" : "/",
                static_cast<unsigned>(output->number));
}

void reserve_packet_name(OutputDirectory* output, const char* directory, std::time_t now) noexcept {
  output->chosen = true;
  output->name = directory;
  output->number = static_cast<std::uint32_t>(now);
  output->reserved = host_reserve_packet(directory, &output->number);
  if (output->reserved == NO_FILE) {
    output->reserve_error = errno;
    return;
  }
  set_packet_path(output);
}
