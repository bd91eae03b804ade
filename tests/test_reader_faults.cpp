// The reader with its Nth allocation failing: a lost record is PS_NO_MEMORY,
// a lost copy of a fixed line reads as an empty line, and a lost additional
// line ends the list with success.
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

bool is_prefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST(ReaderFaults, PacketHeaderCopiesLostOneAtATime) {
  TempDir dir;
  const std::string path = dir.write(
      "p.3kt", lines("3ASCII", "From text of the packet header", "To text of the packet header",
                     "Creator text of the header", "Password text of the header",
                     "Area text of the packet header", "FIRST_ADDITIONAL_LINE value one",
                     "SECOND_ADDITIONAL_LINE value two", ""));
  const std::vector<std::string> all_names = {"FIRST_ADDITIONAL_LINE", "SECOND_ADDITIONAL_LINE"};
  int lost_fields = 0, shortened_lists = 0, lost_records = 0;
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    PacketStatus status = PS_OK;
    PacketStatus open_status = PS_OK;
    FileHandle handle = pkt_open(NO_FILE, path.c_str(), &open_status);
    ASSERT_NE(handle, NO_FILE);
    fail_allocation(nth);
    PacketHeaderPtr header = pkt_read_header(handle, nullptr, &status);
    const bool hit = allocation_failed();
    fail_allocation(0);
    handle = pkt_close(handle);
    if (!hit) {
      ASSERT_TRUE(header);
      EXPECT_EQ(names_of(header->extensions.get()), all_names);
      break;
    }
    if (!header) {
      // The record itself, or the Creator's copy (an empty Creator fails).
      EXPECT_TRUE(status == PS_NO_MEMORY || status == PS_BAD_PKT_HEADER) << status;
      ++lost_records;
      continue;
    }
    EXPECT_EQ(status, PS_OK);
    const int absent = !header->from + !header->to + !header->password + !header->area;
    const std::vector<std::string> names = names_of(header->extensions.get());
    EXPECT_TRUE(is_prefix(names, all_names));
    EXPECT_LE(absent, 1);
    EXPECT_TRUE(absent == 1 || names != all_names || (header->extensions &&
                                                      !header->extensions->value) ||
                (header->extensions && header->extensions->next &&
                 !header->extensions->next->value))
        << "a failed allocation must show";
    lost_fields += absent;
    shortened_lists += names != all_names;
  }
  EXPECT_EQ(lost_fields, 4);
  EXPECT_EQ(shortened_lists, 4);  // each list element and each name
  EXPECT_EQ(lost_records, 2);     // the record and the Creator
}

}  // namespace
