// Test fixture: a writer that comes to a FIFO late.
#include "fifo_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

LateFifoWriter::LateFifoWriter(std::string path, std::string bytes, std::chrono::milliseconds delay)
    : thread_([this, path = std::move(path), bytes = std::move(bytes), delay] {
        std::this_thread::sleep_for(delay);
        // Opened without blocking, which fails (ENXIO) while no reader has
        // the FIFO open: a reader that gave up must not hang the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int fd = -1;
        while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               errno == ENXIO && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fd < 0) return;
        const int flags = ::fcntl(fd, F_GETFL);
        bool all = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
        for (std::size_t done = 0; all && done < bytes.size();) {
          const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
          if (put < 0 && errno == EINTR) continue;
          all = put > 0;
          if (all) done += static_cast<std::size_t>(put);
        }
        ::close(fd);
        wrote_ = all;
      }) {}

LateFifoWriter::~LateFifoWriter() {
  if (thread_.joinable()) thread_.join();
}

bool LateFifoWriter::finish() {
  if (thread_.joinable()) thread_.join();
  return wrote_;
}
