// Names, not numbers, for the host-file operations that failure messages
// and the fault environment tell.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "fault_injection.h"

// "open", "read", ..., as the enumerators are named.
const char* host_operation_name(HostOperation operation) noexcept;
// The operation of that name; none for another text.
std::optional<HostOperation> host_operation_named(std::string_view name) noexcept;
// How test frameworks print an operation.
void PrintTo(HostOperation operation, std::ostream* out);
