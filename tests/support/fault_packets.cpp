// Representative packets for the failure tests. Texts are longer than a
// short-string buffer, so that every copy allocates.
#include "fault_packets.h"

#include "packet_files.h"

namespace {

const std::string NUL(1, '\0');

std::string packet_header(const std::string& area) {
  return lines("3ASCII", "Sysop of the hub@testnet#2:250/10", "testnet#2:250/20",
               "the packet creator 1.0", "PASSWORD", area, "PKTVERSION number three",
               "X-Dropped line of the header", "");
}

std::string netmail() {
  return lines("Alice Smith the first@testnet#2:250/10", "Bob Jones the second@testnet#2:250/20",
               "A subject that is long enough", "19900105083000", "", " 0001abcd0001abcd",
               "testnet#2:250/20 reference 0002", "PRIV", "FLAGS DIR IMM KFS TFS", "") +
         lines("Hi Bob, the meeting moves to Friday morning.", "Alice") + NUL;
}

std::string conference(const std::string& area, const std::string& text) {
  return lines("Carol Reed of the echo@testnet#2:250/11", "", "Welcome to the conference area",
               "20261220101500", area, "testnet#2:250/11 5f3a0c12", "",
               "TZUTC 0100 and a long value", "") +
         text + NUL;
}

std::string damaged() {
  return lines("Dave Hill with no date@testnet#2:250/12", "", "A damaged message header", "",
               "", "1", "", "") +
         "the text of the damaged message" + NUL;
}

}  // namespace

const std::vector<FaultPacket>& fault_packets() {
  static const std::vector<FaultPacket> packets = {
      {"netmail", packet_header("") + netmail()},
      {"conference", packet_header("TESTAREA") + conference("", "A short text.\r")},
      {"multi_chunk", packet_header("") + conference("LONGTEXT", std::string(9000, 'w') + "\r")},
      {"damaged", packet_header("") + netmail() + damaged() + conference("OTHER", "after\r")},
  };
  return packets;
}
