// The handles of the host-file layer, on raw bytes. host_input.h opens
// the input, which is read front to back through a read-ahead window;
// host_output.h holds the file operations that an output needs. Both kinds
// are closed here.
#pragma once

#include <cstdint>

// A host file handle; NO_FILE means that no file is open.
using FileHandle = std::int16_t;
inline constexpr FileHandle NO_FILE = -1;

// Closes the handle; 0, or -1 when the close failed (for an output, data the
// system had accepted may then be lost).
int host_close(FileHandle handle) noexcept;
