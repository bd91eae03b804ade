// Representative packets for the failure tests: netmail, conference mail,
// additional lines, a multi-chunk text, a damaged message.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct FaultPacket {
  const char* name;
  std::string bytes;
};

const std::vector<FaultPacket>& fault_packets();

inline void PrintTo(const FaultPacket& packet, std::ostream* os) { *os << packet.name; }
