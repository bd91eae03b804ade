// Test support: running code under test with every allocation, host-file
// operation or system write failing in turn.
#include "fault_loop.h"

#include "operation_names.h"

ArmedFault::ArmedFault(const Fault& fault) noexcept : fault_(fault) {
  switch (fault.kind) {
    case FaultKind::allocation:
      fail_allocation(fault.nth);
      break;
    case FaultKind::operation:
    case FaultKind::operation_onwards:
      fail_host_operation(fault.nth, fault.kind == FaultKind::operation_onwards);
      break;
    case FaultKind::write_failure:
      fault_system_writes({.fail_at = fault.nth, .error = fault.error});
      break;
    case FaultKind::write_cut:
      fault_system_writes({.cut_at = fault.nth, .after_cut = fault.after_cut});
      break;
  }
}

ArmedFault::~ArmedFault() { disarm(); }

FaultHit ArmedFault::disarm() noexcept {
  if (!armed_) return hit_;
  armed_ = false;
  switch (fault_.kind) {
    case FaultKind::allocation:
      hit_ = {allocation_failed(), HostOperation::open};
      fail_allocation(0);
      break;
    case FaultKind::operation:
    case FaultKind::operation_onwards:
      hit_ = {host_operation_failed(), failed_host_operation()};
      fail_host_operation(0);
      break;
    case FaultKind::write_failure:
    case FaultKind::write_cut:
      hit_ = {fault_.kind == FaultKind::write_cut ? system_writes_cut()
                                                  : system_write_calls() >= fault_.nth,
              HostOperation::write};
      fault_system_writes({});
      break;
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
    case FaultKind::write_failure:
      return "system write " + nth + " failing with errno " + std::to_string(fault.error) +
             (hit.hit ? "" : " (not reached)");
    case FaultKind::write_cut:
      return "system write " + nth + " cut" + (hit.hit ? "" : " (not reached)");
  }
  return "";
}
