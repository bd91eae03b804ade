// Files for the tests and the fuzz targets: a private temporary directory,
// whole files read back, and hex dumps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "type3_bytes.h"

// Where a temporary directory is made.
enum class TempPlace {
  system,  // in the system's temporary directory (TMPDIR, else /tmp)
  // In /dev/shm where it is writable and TMPDIR names no other place, so
  // that a file written for each fuzz input costs no disk; else as system.
  memory,
};

// A temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(TempPlace place = TempPlace::system);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` in the directory, replacing what it
  // held; yields its path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The whole contents of a file, or an empty string when it cannot be read.
std::string read_file(const std::string& path);

// The whole contents of a file, or none when nothing stands at `path`;
// throws std::runtime_error when it is there and cannot be read.
std::optional<std::string> read_file_if_present(const std::string& path);

// A hex dump of `bytes`, 16 to a line, for readable mismatch reports.
std::string hex_dump(std::string_view bytes);
