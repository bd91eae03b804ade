// The host-file layer's room for open files: one read-ahead window, for the
// one packet a program reads at a time; outputs need none. And what a peek
// of an input that must wait for its bytes waits for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host_input.h"
#include "host_output.h"
#include "packet_files.h"

namespace {

std::string peeked(FileHandle handle, std::size_t count, PeekUntil until = PeekUntil::count) {
  const char* bytes = nullptr;
  const std::int64_t got = host_peek(handle, count, &bytes, until);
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
  bool unnameable = false;
  const FileHandle output = host_create((dir.path() + "/out").c_str(), &unnameable);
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

// A FIFO whose writer stays: a peek for a line's end or a text's end gives
// what has come as soon as it holds that end, fewer bytes than asked; a
// plain peek waits for all it asks or the end. (A peek that waited wrongly
// would never return: the alarm ends the test then.)
TEST(HostFiles, PeekOfAFifoGivesWhatHasComeUpToTheEndItWaitsFor) {
  TempDir dir;
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const FileHandle input = host_open_read(fifo.c_str());
  ASSERT_NE(input, NO_FILE);
  alarm(20);
  const auto put = [writer](const std::string& bytes) {
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };

  put("From\rTo");
  EXPECT_EQ(peeked(input, 4096, PeekUntil::line_end), "From\rTo");
  host_consume(input, 5);
  put(std::string("\0text", 5));
  EXPECT_EQ(peeked(input, 4096, PeekUntil::line_end), std::string("To\0text", 7));
  EXPECT_EQ(peeked(input, 4096, PeekUntil::nul), std::string("To\0text", 7));
  host_consume(input, 3);
  // A text without its NUL yet: the peek waits for it, or for the end.
  put(std::string(" and more\0", 10));
  EXPECT_EQ(peeked(input, 4096, PeekUntil::nul), "text and more" + std::string(1, '\0'));
  ::close(writer);
  EXPECT_EQ(peeked(input, 4096), "text and more" + std::string(1, '\0'));
  alarm(0);
  EXPECT_EQ(host_close(input), 0);
}

// A regular file never waits: every peek gives all it asks where the file
// holds it, ends in it or not.
TEST(HostFiles, PeekOfARegularFileGivesAllItAsks) {
  TempDir dir;
  const std::string text = std::string("From\rTo\0", 8) + std::string(5000, 'x');
  const FileHandle input = host_open_read(dir.write("file", text).c_str());
  ASSERT_NE(input, NO_FILE);
  for (const PeekUntil until : {PeekUntil::count, PeekUntil::nul, PeekUntil::line_end})
    EXPECT_EQ(peeked(input, 4096, until), text.substr(0, 4096));
  EXPECT_EQ(host_close(input), 0);
}

// The bytes of a peek stay the input's bytes at the position while only
// the position moves over them; a peek beyond them that moves the window
// ends that, even where the same place of the window comes to hold the
// bytes at a later position. An output has no window.
TEST(HostFiles, WindowHoldsThePeekedBytesUntilAPeekMovesIt) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += std::to_string(i % 10000) + ' ';
  const FileHandle input = host_open_read(dir.write("file", text).c_str());
  ASSERT_NE(input, NO_FILE);
  const char* bytes = nullptr;
  ASSERT_EQ(host_peek(input, 4096, &bytes), 4096);
  EXPECT_TRUE(host_window_holds(input, 0, bytes, 4096));
  host_consume(input, 100);
  EXPECT_TRUE(host_window_holds(input, 100, bytes + 100, 3996));
  EXPECT_FALSE(host_window_holds(input, 0, bytes, 4096));
  EXPECT_FALSE(host_window_holds(input, 100, bytes + 100, text.size()));
  // The window's first read took as much as one read takes; a peek of more
  // than is left of it moves the bytes at the position to its start.
  const char* moved = nullptr;
  ASSERT_EQ(host_peek(input, 65536, &moved), 65536);
  EXPECT_EQ(std::string(moved, 10), text.substr(100, 10));
  EXPECT_FALSE(host_window_holds(input, 100, bytes + 100, 3996));
  EXPECT_TRUE(host_window_holds(input, 100, moved, 65536));
  host_consume(input, 100);
  ASSERT_EQ(moved + 100, bytes + 100);
  EXPECT_FALSE(host_window_holds(input, 100, bytes + 100, 3996));
  EXPECT_TRUE(host_window_holds(input, 200, moved + 100, 3996));
  EXPECT_EQ(std::string(moved + 100, 10), text.substr(200, 10));
  EXPECT_FALSE(host_window_holds(NO_FILE, 200, moved + 100, 0));
  bool unnameable = false;
  const FileHandle output = host_create((dir.path() + "/out").c_str(), &unnameable);
  ASSERT_NE(output, NO_FILE);
  EXPECT_FALSE(host_window_holds(output, 0, moved, 0));
  EXPECT_EQ(host_close(output), 0);
  EXPECT_EQ(host_close(input), 0);
}

}  // namespace
