// The reader with its Nth allocation failing: whatever is lost, the header
// is refused with PS_NO_MEMORY.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_control.h"
#include "packet_files.h"
#include "packet_reader.h"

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
  long failures = 0;
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    PacketStatus status = PS_OK;
    PacketStatus open_status = PS_OK;
    FileHandle handle = pkt_open(NO_FILE, path.c_str(), &open_status);
    ASSERT_NE(handle, NO_FILE);
    const long live = live_allocations();
    fail_allocation(nth);
    PacketHeaderPtr header = pkt_read_header(handle, nullptr, &status);
    const bool hit = allocation_failed();
    fail_allocation(0);
    handle = pkt_close(handle);
    if (!hit) {
      ASSERT_TRUE(header);
      EXPECT_EQ(status, PS_OK);
      EXPECT_EQ(names_of(header->extensions.get()), all_names);
      break;
    }
    // The record, each of the five texts, each list element, each name
    // and each value: none is lost in silence.
    EXPECT_FALSE(header);
    EXPECT_EQ(status, PS_NO_MEMORY);
    EXPECT_EQ(live_allocations(), live);
    ++failures;
  }
  EXPECT_EQ(failures, 1 + 5 + 3 * 2);
}

}  // namespace
