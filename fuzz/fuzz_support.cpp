// What the fuzz targets share: checks, texts, scratch files.
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace fuzz {

namespace {

// The scratch directory of this process and the names made in it; removed
// when the process ends normally (a crash leaves it for inspection).
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string base = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
      base = tmpdir;
    } else if (::access("/dev/shm", W_OK | X_OK) == 0) {
      base = "/dev/shm";  // memory-backed: a file per input costs no disk
    }
    std::string pattern = base + "/packet-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "cannot make a scratch directory in %s: %s\n", base.c_str(),
                   std::strerror(errno));
      std::abort();
    }
    path_ = pattern;
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    for (const std::string& name : names_) ::unlink((path_ + "/" + name).c_str());
    ::rmdir(path_.c_str());
  }

  std::string path(const std::string& name) {
    names_.insert(name);
    return path_ + "/" + name;
  }

 private:
  std::string path_;
  std::set<std::string> names_;
};

}  // namespace

void fail(const std::string& what, const char* file, int line) noexcept {
  std::fprintf(stderr, "\n%s:%d: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string text_of(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::string();  // data may then be null
  const auto* bytes = reinterpret_cast<const char*>(data);
  return std::string(bytes, strnlen(bytes, size));
}

std::vector<std::uint8_t> expanded(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < size) {
    const bool mark = i + 3 < size && data[i] == 0xFF && data[i + 1] == 0xFE;
    const std::size_t length = mark ? data[i + 3] : 0;
    if (!mark || length == 0 || i + 4 + length > size) {
      if (out.size() < MAX_EXPANDED_SIZE) out.push_back(data[i]);
      ++i;
      continue;
    }
    const std::size_t repeats = 256 * (std::size_t{data[i + 2]} + 1);
    const std::size_t times = std::min(repeats, (MAX_EXPANDED_SIZE - out.size()) / length);
    const std::size_t start = out.size();
    out.resize(start + times * length);
    for (std::size_t r = 0; r < times; ++r)
      std::memcpy(out.data() + start + r * length, data + i + 4, length);
    i += 4 + length;
  }
  return out;
}

void silence_stdout() noexcept {
  static const bool silenced = [] {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    // Fully buffered: a listing costs few writes, even to /dev/null.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return true;
  }();
  (void)silenced;
}

void stdout_to(const std::string& path) noexcept {
  if (std::freopen(path.c_str(), "w", stdout) == nullptr) {
    std::fprintf(stderr, "cannot send standard output to %s: %s\n", path.c_str(),
                 std::strerror(errno));
    std::abort();
  }
}

std::string scratch_path(const std::string& name) {
  static ScratchDirectory directory;
  return directory.path(name);
}

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::abort();
  }
}

std::optional<std::vector<unsigned char>> read_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (errno == ENOENT) return std::nullopt;
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    std::abort();
  }
  std::vector<unsigned char> bytes;
  unsigned char block[1 << 14];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    bytes.insert(bytes.end(), block, block + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::abort();
  }
  return bytes;
}

void remove_file(const std::string& path) noexcept { ::unlink(path.c_str()); }

int lowest_free_descriptor() noexcept {
  // open() hands out the lowest free descriptor.
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  return fd;
}

std::string shown(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string shown(const char* text) {
  return text == nullptr ? "(none)" : shown(std::string(text));
}

std::string shown(long long value) { return std::to_string(value); }

}  // namespace fuzz

namespace fuzz {

void expect_same_bytes(const char* what, const std::string& got, const std::string& wanted,
                       const char* file, int line) {
  if (got == wanted) return;
  std::size_t first = 0;
  while (first < got.size() && first < wanted.size() && got[first] == wanted[first]) ++first;
  fail(std::string(what) + " differs from offset " + std::to_string(first) + " (" +
           std::to_string(got.size()) + " bytes, expected " + std::to_string(wanted.size()) +
           ")\n  got:      " + shown(got.substr(first, 80)) +
           "\n  expected: " + shown(wanted.substr(first, 80)),
       file, line);
}

}  // namespace fuzz
