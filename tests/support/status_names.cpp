// Names, not numbers, for the packet statuses that failure messages tell.
#include "status_names.h"

#include <iterator>

namespace {

// Turns a status number into its name by indexing a table whose order must be that of the status
// values; the assertion notices a changed count, not a changed order. Other numbers are spelled
// out: -1 gives "status -1".
constexpr const char* STATUS_NAMES[] = {"PS_OK",         "PS_NO_MEMORY",      "PS_OPEN_ERROR",
                                        "PS_READ_ERROR", "PS_BAD_PKT_HEADER", "PS_BAD_MSG_HEADER",
                                        "PS_NOT_TYPE3",  "PS_WRITE_ERROR",    "PS_SEEK_ERROR",
                                        "PS_END_OF_PKT"};
static_assert(std::size(STATUS_NAMES) == PS_END_OF_PKT + 1);

}  // namespace

std::string status_name(int status) {
  if (status >= 0 && status <= PS_END_OF_PKT) return STATUS_NAMES[status];
  return "status " + std::to_string(status);
}
