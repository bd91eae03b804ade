// Test fixture: a writer that comes to a FIFO late, after its reader has
// opened it, as a producer started after its consumer.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class LateFifoWriter {
 public:
  // From a thread of its own, `delay` after this starts: opens the FIFO at
  // `path` for writing once a reader has it open (waiting up to 10 s for
  // one), writes `bytes` and closes it.
  LateFifoWriter(std::string path, std::string bytes, std::chrono::milliseconds delay);
  ~LateFifoWriter();
  LateFifoWriter(const LateFifoWriter&) = delete;
  LateFifoWriter& operator=(const LateFifoWriter&) = delete;

  // Waits for the thread; whether it found a reader and wrote all bytes.
  bool finish();

 private:
  std::atomic<bool> wrote_{false};
  std::thread thread_;
};
