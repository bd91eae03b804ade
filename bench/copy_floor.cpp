// copy_floor: copies a file with read and write through a buffer of
// tarvik's flush size, doing nothing else. It times the least that any
// program which looks at every byte of a packet and writes a packet of the
// same size must do, next to cat, which copies inside the kernel.
//
//   copy_floor IN OUT [BUFFER_BYTES]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// tarvik writes its packet out once its buffer holds this much.
constexpr std::size_t DEFAULT_BUFFER = std::size_t{512} * 1024;

// Closes the descriptor it owns.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// All of `count` bytes, through short writes.
bool write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count);
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: copy_floor IN OUT [BUFFER_BYTES]\n", stderr);
    return 2;
  }
  const std::size_t size = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : DEFAULT_BUFFER;
  const Descriptor in(::open(argv[1], O_RDONLY | O_CLOEXEC));
  const Descriptor out(::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (in.get() < 0 || out.get() < 0 || size == 0) {
    std::perror("copy_floor");
    return 1;
  }
  std::vector<char> buffer(size);
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got == 0) return 0;
    if (got < 0 || !write_all(out.get(), buffer.data(), static_cast<std::size_t>(got))) {
      std::perror("copy_floor");
      return 1;
    }
  }
}
