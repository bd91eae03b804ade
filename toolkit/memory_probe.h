// Whether memory has run out, asked where the C library reports a failure
// that memory may have caused under another name: glibc's iconv_open says
// EINVAL, as for an unknown character set, where the conversion's module
// could not be loaded, and setlocale ENOENT where a locale could not be.
#pragma once

#include <cstddef>
#include <cstdlib>

// True where a block as large as a conversion module's needs cannot be
// had. It is one the C library maps apart from the heap, so that it tests
// the room for mappings too; it is given back at once.
inline bool pkt_memory_ran_out() noexcept {
  constexpr std::size_t PROBE_SIZE = std::size_t{1} << 20;
  void* probe = std::malloc(PROBE_SIZE);
  std::free(probe);
  return probe == nullptr;
}
