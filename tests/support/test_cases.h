// Test support: table cases named in test listings and failure messages.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace table {

// A case's name is its `name`, unless its own namespace has a case_name
// for it.
template <typename Case>
requires requires(const Case& c) { c.name; }
std::string case_name(const Case& c) { return c.name; }

// How a case shows in failure messages. Found where a test's namespace
// declares `using table::PrintTo;`.
template <typename Case>
requires requires(const Case& c) { case_name(c); }
void PrintTo(const Case& c, std::ostream* out) { *out << case_name(c); }

// Names the instances of a parameterised test after their cases.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& instance) const {
    return case_name(instance.param);
  }
};

}  // namespace table
