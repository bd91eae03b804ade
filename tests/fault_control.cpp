// Test-only failure injection: a replacement of the global allocation
// functions and the host-file fault seam, each driven by a countdown.
#include "fault_control.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>

namespace {

long allocation_countdown = 0;
bool allocation_hit = false;
long live = 0;
long while_armed = 0;

long operation_countdown = 0;
bool operation_persistent = false;
bool operation_hit = false;
HostOperation operation_failed = HostOperation::open;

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
  operation_hit = false;
}
bool host_operation_failed() noexcept { return operation_hit; }
HostOperation failed_host_operation() noexcept { return operation_failed; }

bool host_fault(HostOperation operation) noexcept {
  if (operation_hit && operation_persistent) return true;
  if (operation_countdown > 0 && --operation_countdown == 0) {
    operation_hit = true;
    operation_failed = operation;
    return true;
  }
  return false;
}

namespace {
SystemWrite system_write = nullptr;
}  // namespace

void replace_system_write(SystemWrite write) noexcept { system_write = write; }

ssize_t host_system_write(int fd, const void* bytes, std::size_t count, off_t offset) noexcept {
  return system_write != nullptr ? system_write(fd, bytes, count, offset)
                                 : ::pwrite(fd, bytes, count, offset);
}

int open_descriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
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
