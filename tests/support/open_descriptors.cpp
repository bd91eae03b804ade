// The count of open file descriptors.
#include "open_descriptors.h"

#include <filesystem>

int open_descriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}
