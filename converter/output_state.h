// The state of the output packet: its write-back buffer and where the
// packet stands on disk (see output_packet.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "type2_layout.h"

// The write-back buffer and where the packet stands on disk. Offsets are
// the file's.
struct OutputState {
  std::unique_ptr<unsigned char[]> buffer;
  std::int64_t buffer_start = 0;  // the offset of buffer[0]
  std::size_t size = 0;           // bytes in the buffer
  // Bytes the buffer has room for; 0 once the output has failed, so that
  // every write takes the way that reports it.
  std::size_t room = 0;
  // Where the end marker that a reader stops at stands on disk: every
  // message before it is there whole.
  std::int64_t linked_end = 0;
  // The first byte of the message being written; -1 between messages.
  std::int64_t message_start = -1;
  // How far the file reaches on disk.
  std::int64_t disk_end = 0;
  // The old file could not be deleted: the create takes it over.
  bool take_over = false;
};
