// Test support: running code under test with every allocation or host-file
// operation failing in turn.
#include "fault_loop.h"

#include "operation_names.h"

ArmedFault::ArmedFault(const Fault& fault) noexcept : fault_(fault) {
  if (fault.kind == FaultKind::allocation)
    fail_allocation(fault.nth);
  else
    fail_host_operation(fault.nth, fault.kind == FaultKind::operation_onwards);
}

ArmedFault::~ArmedFault() { disarm(); }

FaultHit ArmedFault::disarm() noexcept {
  if (!armed_) return hit_;
  armed_ = false;
  if (fault_.kind == FaultKind::allocation) {
    hit_ = {allocation_failed(), HostOperation::open};
    fail_allocation(0);
  } else {
    hit_ = {host_operation_failed(), failed_host_operation()};
    fail_host_operation(0);
  }
  return hit_;
}

void expect_nothing_left(const Leftovers& left) {
  EXPECT_EQ(left.allocations, 0) << "allocations leaked";
  EXPECT_EQ(left.descriptors, 0) << "descriptors left open";
}

std::string describe(const Fault& fault, const FaultHit& hit) {
  const std::string nth = std::to_string(fault.nth);
  const std::string operation =
      hit.hit ? std::string(" (") + host_operation_name(hit.operation) + ")" : " (not reached)";
  switch (fault.kind) {
    case FaultKind::allocation:
      return "allocation " + nth + (hit.hit ? "" : " (not reached)");
    case FaultKind::operation:
      return "operation " + nth + operation;
    case FaultKind::operation_onwards:
      return "operations from " + nth + operation;
  }
  return "";
}
