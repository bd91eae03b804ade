// Representative packets for the failure tests: netmail, conference mail,
// additional lines, a multi-chunk text, a damaged message.
#pragma once

#include <string>
#include <vector>

#include "test_cases.h"

struct FaultPacket {
  const char* name;
  std::string bytes;
};

const std::vector<FaultPacket>& fault_packets();

// Fault packets show as their names.
using table::PrintTo;
