// What the fuzz targets share beyond the test support (files, standard
// output, open descriptors): their entry point, checks, texts made from the
// input, and a scratch directory of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packet_files.h"

// Each target defines it; libFuzzer or the replay driver calls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// Reports a broken expectation and aborts, so that libFuzzer keeps the input
// as a crash and a replay test fails.
[[noreturn]] void fail(const std::string& what, const char* file, int line) noexcept;

// The input up to its first NUL: what a C text made of the input holds.
std::string text_of(const std::uint8_t* data, std::size_t size);

// The input with its repeat marks expanded: the bytes FF FE, a count c, a
// length n (1 to 255) and n bytes stand for those n bytes repeated
// 256 * (c + 1) times; a mark of length 0, or one that runs past the end of
// the input, is taken as plain bytes. So a small input can make a packet of
// several times the host-file layer's 64 KiB read-ahead and the fuzz
// build's 64 KiB flush size. The result stops growing at MAX_EXPANDED_SIZE.
inline constexpr std::size_t MAX_EXPANDED_SIZE = std::size_t{256} * 1024;
std::vector<std::uint8_t> expanded(const std::uint8_t* data, std::size_t size);

// The scratch directory of this process, made in memory where it can be at
// the first call, and removed with what it holds when the process ends
// normally (a crash leaves it for inspection).
const TempDir& scratch_directory();

// The bytes seen as a text, as the test support's files take them.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) noexcept;

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::fuzz::fail("check failed: " #condition, __FILE__, __LINE__))

// Checks that `got` equals `expected`, showing both when it does not.
#define FUZZ_CHECK_EQUAL(got, expected)                                                      \
  (((got) == (expected))                                                                     \
       ? (void)0                                                                             \
       : ::fuzz::fail(std::string("check failed: " #got " == " #expected "\n  got:      ") + \
                          ::fuzz::shown(got) + "\n  expected: " + ::fuzz::shown(expected),   \
                      __FILE__, __LINE__))

namespace fuzz {

// Values as a failed check shows them: texts quoted with their control
// bytes escaped.
std::string shown(const std::string& text);
std::string shown(const char* text);
std::string shown(long long value);
inline std::string shown(int value) { return shown(static_cast<long long>(value)); }
inline std::string shown(long value) { return shown(static_cast<long long>(value)); }
inline std::string shown(unsigned value) { return shown(static_cast<long long>(value)); }
inline std::string shown(std::int16_t value) { return shown(static_cast<long long>(value)); }
inline std::string shown(std::uint16_t value) { return shown(static_cast<long long>(value)); }
inline std::string shown(std::size_t value) { return shown(static_cast<long long>(value)); }

// Fails, naming the first byte at which `got` differs from `wanted`, unless
// they are equal.
void expect_same_bytes(const char* what, const std::string& got, const std::string& wanted,
                       const char* file, int line);

}  // namespace fuzz
