// Names, not numbers, for the host-file operations that failure messages
// and the fault environment tell.
#include "operation_names.h"

#include <iterator>

namespace {

// In the order of the enumerators.
constexpr const char* OPERATION_NAMES[] = {"open",   "read",     "tell",   "eof",
                                           "length", "inspect",  "unlink", "create",
                                           "write",  "truncate", "close",  "sync"};
static_assert(std::size(OPERATION_NAMES) == static_cast<std::size_t>(HostOperation::sync) + 1);

}  // namespace

const char* host_operation_name(HostOperation operation) noexcept {
  return OPERATION_NAMES[static_cast<std::size_t>(operation)];
}

std::optional<HostOperation> host_operation_named(std::string_view name) noexcept {
  for (std::size_t i = 0; i < std::size(OPERATION_NAMES); ++i)
    if (name == OPERATION_NAMES[i]) return static_cast<HostOperation>(i);
  return std::nullopt;
}

void PrintTo(HostOperation operation, std::ostream* out) { *out << host_operation_name(operation); }
