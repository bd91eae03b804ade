// Test fixtures: packet files in a private temporary directory.
#pragma once

#include <string>
#include <string_view>

#include "type3_bytes.h"

// A temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` in the directory; yields its path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The whole contents of a file, or an empty string when it cannot be read.
std::string read_file(const std::string& path);

// A hex dump of `bytes`, 16 to a line, for readable mismatch reports.
std::string hex_dump(std::string_view bytes);
