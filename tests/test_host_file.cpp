// The host-file layer's room for open files: one read-ahead window, for the
// one packet a program reads at a time; outputs need none.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host_file.h"
#include "packet_files.h"

namespace {

std::string peeked(FileHandle handle, std::size_t count) {
  const char* bytes = nullptr;
  const std::int64_t got = host_peek(handle, count, &bytes);
  return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
}

TEST(HostFiles, OneInputAtATimeWithOutputsBesideIt) {
  TempDir dir;
  const std::string first_path = dir.write("first", "first input");
  const std::string second_path = dir.write("second", "second input");
  const FileHandle first = host_open_read(first_path.c_str());
  ASSERT_NE(first, NO_FILE);

  // A second input waits for the first to be closed.
  errno = 0;
  EXPECT_EQ(host_open_read(second_path.c_str()), NO_FILE);
  EXPECT_EQ(errno, EMFILE);

  // Outputs take no window: one is made beside the open input, which reads
  // on untouched.
  const FileHandle output = host_create((dir.path() + "/out").c_str());
  ASSERT_NE(output, NO_FILE);
  EXPECT_EQ(peeked(first, 11), "first input");
  EXPECT_EQ(host_close(output), 0);
  EXPECT_EQ(host_close(first), 0);

  // The window serves the next input.
  const FileHandle second = host_open_read(second_path.c_str());
  ASSERT_NE(second, NO_FILE);
  EXPECT_EQ(peeked(second, 12), "second input");
  EXPECT_EQ(host_close(second), 0);
}

}  // namespace
