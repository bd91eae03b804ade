// The reader with its Nth allocation failing: whatever is lost, the header
// is refused with PS_NO_MEMORY.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fault_loop.h"
#include "packet_files.h"
#include "packet_loop.h"
#include "packet_reader.h"
#include "status_names.h"
#include "type3_bytes.h"

namespace {

std::vector<std::string> names_of(const ExtensionLine* line) {
  std::vector<std::string> names;
  for (; line != nullptr; line = line->next.get()) names.push_back(line->name);
  return names;
}

// Hooks that take every message and do nothing with it.
std::int16_t take_header(void*, const char*, const PacketHeader*, PacketStatus* status) {
  *status = PS_OK;
  return 0;
}
std::int16_t take_message(void*, const MessageHeader*, PacketStatus* status) {
  *status = PS_OK;
  return 0;
}
std::int16_t take_start(void*, const PacketHeader*, const MessageHeader*, char*, std::int16_t,
                        PacketStatus* status) {
  *status = PS_OK;
  return 0;
}
std::int16_t take_text(void*, const PacketHeader*, const MessageHeader*, char*, std::int16_t,
                       PacketStatus* status) {
  *status = PS_OK;
  return 0;
}

// Messages of six shapes, `rounds` times over: with and without To and Ref
// lines, with long and short texts, with none to three additional lines.
std::string rounds_of_shapes(int rounds) {
  std::string bytes = lines("3ASCII", "F", "T", "C", "", "", "");
  const std::string long_text(40, 'l');
  for (int round = 0; round < rounds; ++round) {
    for (int shape = 0; shape < 6; ++shape) {
      type3::Message m;
      m.from = "Somebody with a long name@testnet#2:250/" + std::to_string(shape);
      m.to = shape % 2 == 0 ? "" : long_text;
      m.ref = shape % 3 == 0 ? long_text : "";
      m.id = "testnet#2:250/" + std::to_string(shape) + " 0000abcd";
      for (int line = 0; line < shape % 4; ++line)
        m.extensions.push_back("NAME" + std::to_string(line) + " " + long_text);
      bytes += type3::message(m);
    }
  }
  return bytes;
}

// The loop keeps the room of one message header for the next: once
// messages of every shape have passed, more of them allocate nothing.
TEST(ReaderAllocations, MessagesLikeOnesBeforeAllocateNothing) {
  const PacketHooks hooks{take_header, take_message, take_start, take_text, nullptr};
  TempDir dir;
  const auto allocations = [&](int rounds) {
    const std::string path = dir.write("p.3kt", rounds_of_shapes(rounds));
    PacketStatus status = PS_OK;
    fail_allocation(std::numeric_limits<long>::max());
    const std::int32_t count = pkt_process_with(hooks, nullptr, path.c_str(), &status);
    const long made = allocations_while_armed();
    fail_allocation(0);
    EXPECT_EQ(count, rounds * 6);
    EXPECT_STATUS(status, PS_END_OF_PKT);
    return made;
  };
  const long few = allocations(3);
  EXPECT_GT(few, 0);
  EXPECT_EQ(allocations(30), few);
}

TEST(ReaderFaults, EveryLostAllocationIsOutOfMemory) {
  TempDir dir;
  const std::string path =
      dir.write("p.3kt", lines("3ASCII", "From text of the packet header",
                               "To text of the packet header", "Creator text of the header",
                               "Password text of the header", "Area text of the packet header",
                               "FIRST_ADDITIONAL_LINE value number one of the line",
                               "SECOND_ADDITIONAL_LINE value number two of the line", ""));
  const std::vector<std::string> all_names = {"FIRST_ADDITIONAL_LINE", "SECOND_ADDITIONAL_LINE"};
  struct Outcome {
    PacketHeaderPtr header;
    PacketStatus status = PS_OK;
    long leaked = 0;  // allocations left behind, the header's among them
    FaultHit fault;
  };
  const long failures = fail_each_in_turn(
      FaultKind::allocation,
      [&](const Fault& fault) {
        Outcome outcome;
        PacketStatus open_status = PS_OK;
        FileHandle handle = pkt_open(NO_FILE, path.c_str(), &open_status);
        EXPECT_NE(handle, NO_FILE);
        const long live = live_allocations();
        {
          ArmedFault armed(fault);
          outcome.header = pkt_read_header(handle, nullptr, &outcome.status);
          outcome.fault = armed.disarm();
        }
        handle = pkt_close(handle);
        outcome.leaked = live_allocations() - live;
        return outcome;
      },
      [&](const Outcome& outcome) {
        if (!outcome.fault.hit) {
          ASSERT_TRUE(outcome.header);
          EXPECT_STATUS(outcome.status, PS_OK);
          EXPECT_EQ(names_of(outcome.header->extensions.get()), all_names);
          return;
        }
        // The record, each of the five texts, each list element, each name
        // and each value: none is lost in silence.
        EXPECT_FALSE(outcome.header);
        EXPECT_STATUS(outcome.status, PS_NO_MEMORY);
        EXPECT_EQ(outcome.leaked, 0);
      });
  EXPECT_EQ(failures, 1 + 5 + 3 * 2);
}

}  // namespace
