// copy_floor: copies a file through a 64 KiB buffer with pread and pwrite,
// doing nothing else. It times the least that any program which looks at
// every byte of a packet and writes a packet of the same size must do, next
// to cat, which copies inside the kernel.
//
//   copy_floor IN OUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: copy_floor IN OUT\n", stderr);
    return 2;
  }
  const Descriptor in(::open(argv[1], O_RDONLY | O_CLOEXEC));
  const Descriptor out(::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (in.get() < 0 || out.get() < 0) {
    std::perror("copy_floor");
    return 1;
  }
  std::vector<char> buffer(64 * 1024);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(in.get(), buffer.data(), buffer.size(), offset);
    if (got == 0) return 0;
    if (got < 0 || ::pwrite(out.get(), buffer.data(), static_cast<std::size_t>(got), offset) != got) {
      std::perror("copy_floor");
      return 1;
    }
    offset += got;
  }
}
