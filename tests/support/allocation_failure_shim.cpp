// Loaded before the C library (LD_PRELOAD), makes the C library's
// allocations fail where the environment asks: FAIL_AT=N fails the Nth
// call of malloc, calloc and realloc alone (counted from 0), FAIL_AFTER=N
// that one and every one behind it. Unlike the fault seam of the tests'
// own builds, which replaces operator new, it reaches what the C library
// allocates for itself: iconv's conversions and their modules, locales,
// standard I/O. Only the calls made from the start of main on are counted:
// those before it are the C++ runtime's own start, among them the room it
// keeps for throwing an exception where memory has run out, without which
// no failure could be reported at all. With ALLOCATIONS_COUNTED_IN=FILE,
// the count of calls is written into FILE at the exit, so that a test
// knows how far to go.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// glibc's own allocators, under the names that it gives them, which the
// replacements below hand the calls that do not fail to.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

constexpr long NOT_READ = -2;
constexpr long NEVER = -1;

long failing_call = NOT_READ;
bool only_that_one = false;
bool in_main = false;
long calls = 0;

using MainFunction = int (*)(int, char**, char**);
MainFunction program_main = nullptr;

int counted_main(int argc, char** argv, char** environment) {
  in_main = true;
  return program_main(argc, argv, environment);
}

// getenv allocates nothing, so that it may be asked from inside malloc.
bool this_call_fails() noexcept {
  if (!in_main) return false;
  if (failing_call == NOT_READ) {
    const char* at = std::getenv("FAIL_AT");
    only_that_one = at != nullptr;
    const char* text = at != nullptr ? at : std::getenv("FAIL_AFTER");
    failing_call = text != nullptr ? std::atol(text) : NEVER;
  }
  const long call = calls++;
  if (failing_call == NEVER) return false;
  if (only_that_one ? call != failing_call : call < failing_call) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

// The count, written where the environment asks, as the program ends.
__attribute__((destructor)) static void write_count() {
  const char* path = std::getenv("ALLOCATIONS_COUNTED_IN");
  if (path == nullptr) return;
  char digits[24];
  std::size_t size = 0;
  for (unsigned long rest = static_cast<unsigned long>(calls); size == 0 || rest > 0; rest /= 10)
    digits[size++] = static_cast<char>('0' + rest % 10);
  char text[24];
  for (std::size_t i = 0; i < size; ++i) text[i] = digits[size - 1 - i];
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file < 0) return;
  [[maybe_unused]] const ssize_t written = write(file, text, size);
  close(file);
}

// The C library's start of the program, which calls main once the
// program's static objects are made: main is handed on counted.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(),
                                 void (*fini)(), void (*rtld_fini)(), void* stack_end) {
  using StartFunction =
      int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
  const auto start = reinterpret_cast<StartFunction>(dlsym(RTLD_NEXT, "__libc_start_main"));
  program_main = main;
  return start(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}
// NOLINTEND(bugprone-reserved-identifier)

extern "C" void* malloc(std::size_t size) {
  return this_call_fails() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  return this_call_fails() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
  return this_call_fails() ? nullptr : __libc_realloc(block, size);
}
