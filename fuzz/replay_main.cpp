// Runs a fuzz target over files and directories of inputs without
// libFuzzer, so that the seed corpus and the kept findings run as tests.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "packet_files.h"

namespace {

// The files to run: a file as it is, a directory's regular files in name
// order, so that a failing run is easy to repeat.
std::vector<std::filesystem::path> inputs_of(const std::filesystem::path& argument) {
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_directory(argument)) {
    for (const auto& entry : std::filesystem::directory_iterator(argument))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
  } else if (std::filesystem::is_regular_file(argument)) {
    inputs.push_back(argument);
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <input file or directory>...\n", argv[0]);
    return 2;
  }
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::filesystem::path> inputs = inputs_of(argv[i]);
    // An empty or missing corpus would make the test pass without running.
    if (inputs.empty()) {
      std::fprintf(stderr, "no inputs in %s\n", argv[i]);
      return 2;
    }
    for (const auto& input : inputs) {
      // Named first, so that the report of a failed check says which input.
      std::fprintf(stderr, "running %s\n", input.string().c_str());
      const std::string bytes = read_file(input.string());
      // A copy of exactly its size, as libFuzzer hands it over, so that the
      // sanitizers see a read behind its end.
      std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
      LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
      ++count;
    }
  }
  std::fprintf(stderr, "%zu inputs passed\n", count);
  return 0;
}
