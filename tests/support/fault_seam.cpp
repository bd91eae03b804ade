// Test-only failure injection: a replacement of the global allocation
// functions, and the host-file fault seam, each driven by a countdown.
#include "fault_seam.h"

#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

long allocation_countdown = 0;
bool allocation_hit = false;
long live = 0;
long while_armed = 0;

void* allocate(std::size_t size) noexcept {
  if (allocation_countdown > 0) ++while_armed;
  if (allocation_countdown > 0 && --allocation_countdown == 0) {
    allocation_hit = true;
    return nullptr;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++live;
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  --live;
  std::free(block);
}

constexpr int OPERATION_KINDS = static_cast<int>(HostOperation::sync) + 1;

long operation_countdown = 0;
bool operation_persistent = false;
bool operation_any_kind = true;
HostOperation operation_kind = HostOperation::open;
bool operation_hit = false;
HostOperation operation_failed = HostOperation::open;
void (*before_operation[OPERATION_KINDS])() = {};

SystemWriteFaults write_faults;
long write_calls = 0;
bool writes_cut = false;

}  // namespace

void fail_allocation(long nth) noexcept {
  allocation_countdown = nth;
  allocation_hit = false;
  if (nth > 0) while_armed = 0;
}
bool allocation_failed() noexcept { return allocation_hit; }
long live_allocations() noexcept { return live; }
long allocations_while_armed() noexcept { return while_armed; }

void fail_host_operation(long nth, bool persistent) noexcept {
  operation_countdown = nth;
  operation_persistent = persistent;
  operation_any_kind = true;
  operation_hit = false;
}

void fail_host_operation_of(HostOperation kind, long nth) noexcept {
  fail_host_operation(nth);
  operation_any_kind = false;
  operation_kind = kind;
}

bool host_operation_failed() noexcept { return operation_hit; }
HostOperation failed_host_operation() noexcept { return operation_failed; }

void before_host_operation(HostOperation kind, void (*action)()) noexcept {
  before_operation[static_cast<int>(kind)] = action;
}

bool host_fault(HostOperation operation) noexcept {
  if (void (*action)() = before_operation[static_cast<int>(operation)]) action();
  if (operation_hit && operation_persistent) return true;
  if (!operation_any_kind && operation != operation_kind) return false;
  if (operation_countdown > 0 && --operation_countdown == 0) {
    operation_hit = true;
    operation_failed = operation;
    return true;
  }
  return false;
}

void fault_system_writes(const SystemWriteFaults& faults) noexcept {
  write_faults = faults;
  write_calls = 0;
  writes_cut = false;
}
long system_write_calls() noexcept { return write_calls; }
bool system_writes_cut() noexcept { return writes_cut; }

ssize_t host_system_write(int fd, const void* bytes, std::size_t count, off_t offset) noexcept {
  ++write_calls;
  if (writes_cut) {
    errno = EIO;
    return -1;
  }
  if (write_faults.interrupt_odd && write_calls % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  if (write_calls == write_faults.fail_at) {
    errno = write_faults.error;
    return -1;
  }
  if (write_calls == write_faults.cut_at) {
    (void)::pwrite(fd, bytes, count / 2, offset);
    writes_cut = true;
    if (write_faults.after_cut != nullptr) write_faults.after_cut();
    errno = EIO;
    return -1;
  }
  if (write_faults.most > 0 && count > write_faults.most) count = write_faults.most;
  return ::pwrite(fd, bytes, count, offset);
}

void* operator new(std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
