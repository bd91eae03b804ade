// Test-only failure injection: the Nth allocation, or the Nth host-file
// operation, from the moment a countdown is armed, fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "fault_injection.h"

// Arms the allocation countdown: the nth allocation from now fails (and
// only that one); 0 disarms it.
void fail_allocation(long nth) noexcept;
// Whether the armed allocation failure has happened.
bool allocation_failed() noexcept;
// Allocations made and not yet released, over the whole process.
long live_allocations() noexcept;
// Allocations asked for while the countdown was last armed.
long allocations_while_armed() noexcept;

// Arms the host-file countdown: the nth operation from now fails, and with
// `persistent` every one after it too; 0 disarms it.
void fail_host_operation(long nth, bool persistent = false) noexcept;
// Whether the armed operation failure has happened, and which one it hit.
bool host_operation_failed() noexcept;
HostOperation failed_host_operation() noexcept;

// The system writes of outputs go through `write`, which stands in for
// pwrite(2) and may call it; nullptr puts pwrite(2) itself back.
using SystemWrite = ssize_t (*)(int fd, const void* bytes, std::size_t count, off_t offset);
void replace_system_write(SystemWrite write) noexcept;

// The number of file descriptors this process holds open.
int open_descriptors();
