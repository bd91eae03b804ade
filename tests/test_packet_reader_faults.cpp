// The reader with its Nth allocation failing: whatever is lost, the header
// is refused with PS_NO_MEMORY.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_loop.h"
#include "packet_files.h"
#include "packet_reader.h"
#include "status_names.h"

namespace {

std::vector<std::string> names_of(const ExtensionLine* line) {
  std::vector<std::string> names;
  for (; line != nullptr; line = line->next.get()) names.push_back(line->name);
  return names;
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
