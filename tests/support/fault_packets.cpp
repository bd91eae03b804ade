// Representative packets for the failure tests. Texts are longer than a
// short-string buffer, so that every copy allocates.
#include "fault_packets.h"

#include "type3_bytes.h"

namespace {

std::string packet_header(const std::string& area) {
  return type3::header({.from = "Sysop of the hub@testnet#2:250/10",
                        .creator = "the packet creator 1.0",
                        .password = "PASSWORD",
                        .area = area,
                        .extensions = {"PKTVERSION number three", "X-Dropped line of the header"}});
}

std::string netmail() {
  return type3::message({.from = "Alice Smith the first@testnet#2:250/10",
                         .to = "Bob Jones the second@testnet#2:250/20",
                         .subject = "A subject that is long enough",
                         .id = " 0001abcd",
                         .ref = "testnet#2:250/20 reference 0002",
                         .extensions = {"PRIV", "FLAGS DIR IMM KFS TFS"},
                         .text = lines("Hi Bob, the meeting moves to Friday morning.", "Alice")});
}

std::string conference(const std::string& area, const std::string& text) {
  return type3::message({.from = "Carol Reed of the echo@testnet#2:250/11",
                         .to = "",
                         .subject = "Welcome to the conference area",
                         .date = "20261220101500",
                         .area = area,
                         .id = "testnet#2:250/11 5f3a0c12",
                         .extensions = {"TZUTC 0100 and a long value"},
                         .text = text});
}

std::string damaged() {
  return type3::message({.from = "Dave Hill with no date@testnet#2:250/12",
                         .to = "",
                         .subject = "A damaged message header",
                         .date = "",
                         .text = "the text of the damaged message"});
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
