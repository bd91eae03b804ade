// lumeno: lists a type 3 ASCII packet readably on standard output.
#include <cstdio>

#include "packet_loop.h"
#include "process_start.h"

namespace {

constexpr const char* DEFAULT_PACKET_NAME = "SAMPLE.3KT";

// Flushes standard output and tells whether everything reached it.
bool output_complete() noexcept { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace

int main(int argc, char** argv) {
  if (!pkt_start_process()) return PS_OPEN_ERROR;
  // Fully buffered: the listing is written in large blocks.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);

  const char* packet_name = argc > 1 ? argv[1] : DEFAULT_PACKET_NAME;
  PacketStatus status = PS_OK;
  const std::int32_t count = pkt_process(nullptr, packet_name, &status);
  std::printf("\n\n\n ** \"Processed\" %ld msgs\n", static_cast<long>(count));
  if (status != PS_OK && status != PS_END_OF_PKT) print_pkt_error(status);
  // A listing that could not be written is no success; the report goes to
  // standard error, since standard output is the broken channel.
  if (!output_complete()) {
    pkt_report_error(stderr, PS_WRITE_ERROR);
    return PS_WRITE_ERROR;
  }
  return status;
}
