// Test-only failure injection, the one seam of every failure test: the Nth
// allocation, the Nth host-file operation (of any kind or of one), or a
// system write of an output, from the moment it is armed.
#pragma once

#include <sys/types.h>

#include <cerrno>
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
// The same, counting only the operations of one kind.
void fail_host_operation_of(HostOperation kind, long nth) noexcept;
// Whether the armed operation failure has happened, and which one it hit.
bool host_operation_failed() noexcept;
HostOperation failed_host_operation() noexcept;
// `action` runs right before every operation of `kind`; nullptr: none.
void before_host_operation(HostOperation kind, void (*action)()) noexcept;

// What the system writes of outputs do, counted from the moment they are
// set; the default writes as pwrite(2) does.
struct SystemWriteFaults {
  std::size_t most = 0;        // a call writes at most this many bytes; 0: all
  bool interrupt_odd = false;  // every odd call is interrupted before it writes
  long fail_at = 0;            // this call fails with `error`
  int error = EIO;
  // This call writes half its bytes, then `after_cut` runs, and it and
  // every later call fail with EIO: the process as a kill leaves it.
  long cut_at = 0;
  void (*after_cut)() = nullptr;
};
void fault_system_writes(const SystemWriteFaults& faults) noexcept;
// The system writes made since they were last set.
long system_write_calls() noexcept;
// Whether a write was cut.
bool system_writes_cut() noexcept;
