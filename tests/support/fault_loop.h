// Test support: running code under test with every allocation, host-file
// operation or system write failing in turn, in the manner of SQLite's
// fault simulation.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fault_seam.h"
#include "open_descriptors.h"

enum class FaultKind {
  allocation,         // the Nth allocation fails
  operation,          // the Nth host-file operation fails
  operation_onwards,  // the Nth host-file operation and every one after it fail
  write_failure,      // the Nth system write of an output fails with `error`
  write_cut           // the Nth system write is cut in half, as by a kill
};

// One failure to arm; nth 0 arms none.
struct Fault {
  FaultKind kind = FaultKind::allocation;
  long nth = 0;
  int error = EIO;                // of a write_failure
  void (*after_cut)() = nullptr;  // runs when a write_cut happens
};

// What an armed failure did in a run.
struct FaultHit {
  bool hit = false;                               // it happened
  HostOperation operation = HostOperation::open;  // the operation it hit
};

// While it lives, `fault` is armed; disarm() ends that early and tells what
// it did. Neither allocates.
class ArmedFault {
 public:
  explicit ArmedFault(const Fault& fault) noexcept;
  ~ArmedFault();
  ArmedFault(const ArmedFault&) = delete;
  ArmedFault& operator=(const ArmedFault&) = delete;
  FaultHit disarm() noexcept;

 private:
  Fault fault_;
  FaultHit hit_;
  bool armed_ = true;
};

// What a run left behind: allocations not released, descriptors not closed.
struct Leftovers {
  long allocations = 0;
  int descriptors = 0;
};

// Counts from its making: left() tells what has been made and not undone
// since.
class LeftoverCount {
 public:
  LeftoverCount() : live_(live_allocations()), descriptors_(open_descriptors()) {}
  Leftovers left() const { return {live_allocations() - live_, open_descriptors() - descriptors_}; }

 private:
  long live_;
  int descriptors_;
};

// Nothing left behind.
void expect_nothing_left(const Leftovers& left);

// "allocation 3", "operation 5 (read)", "operations from 5 (read)".
std::string describe(const Fault& fault, const FaultHit& hit);

// For N = 1, 2, ...: `run(fault)` runs the code under test once with the Nth
// failure of `kind` (and `model`'s error and action), which it arms (with an
// ArmedFault, or through a program's environment) around the code under
// test alone, and gives back its outcome, whose member `fault` is what the
// failure did; `check(outcome)` judges it under a trace that names the
// failure and the operation it hit. The loop ends after the first run that
// completes without the failure happening, or at a fatal failure of the
// test. It gives back the number of runs in which the failure happened.
template <typename Run, typename Check>
long fail_each_in_turn(const Fault& model, Run&& run, Check&& check) {
  for (long nth = 1;; ++nth) {
    Fault fault = model;
    fault.nth = nth;
    const auto outcome = run(fault);
    const FaultHit hit = outcome.fault;
    {
      SCOPED_TRACE(describe(fault, hit));
      check(outcome);
    }
    if (!hit.hit || ::testing::Test::HasFatalFailure()) return nth - 1;
  }
}

template <typename Run, typename Check>
long fail_each_in_turn(FaultKind kind, Run&& run, Check&& check) {
  return fail_each_in_turn(Fault{kind}, run, check);
}
