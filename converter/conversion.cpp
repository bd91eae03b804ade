// The conversion that tarvik's command line asks for: arguments, banner,
// the processing loop, the count line and the error report.
#include "conversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "conversion_context.h"
#include "interruption.h"
#include "output_packet.h"
#include "packet_loop.h"

namespace {

void print_usage() noexcept {
  std::fputs(
      "\n\ntarvik packet converter\nConverts type 3 ASCII packets to type 2\n\n"
      "Usage:  tarvik <type3Apacket> <type2packet> <to_address>\n\n"
      "<to_address> format:  Domain#Zone:Net/Node.Point\n\n",
      stdout);
}

}  // namespace

int tarvik_convert(int argc, char** argv) noexcept {
  if (argc < 4) {
    print_usage();
    return COMMAND_LINE_FAILURE;
  }
  ConversionContext context{};
  context.out_handle = NO_FILE;
  context.out_name = argv[2];
  if (pkt_parse_address(argv[3], &context.dest_addr) != 0) {
    std::printf("\nError in <to_address> \"%s\"\n", argv[3]);
    return COMMAND_LINE_FAILURE;
  }

  std::printf("\ntarvik packet converter\n%s -=> %s\n", argv[1], argv[2]);
  PacketStatus status = PS_OK;
  const std::int32_t count = pkt_process(&context, argv[1], &status);
  // Closed before the report, so that a failed close is reported as well.
  out_close(&context);
  // A lost write outweighs whatever the reading ended with.
  if (context.output_failure != PS_OK) status = context.output_failure;

  std::printf("\n\n ** Converted %ld msgs\n", static_cast<long>(count));
  if (const int signal_number = interruption_signal(); signal_number != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "tarvik: %s: %s; the packet holds the messages converted before it\n",
                 argv[2], strsignal(signal_number));
    end_by_signal(signal_number);
  }
  if (status != PS_OK && status != PS_END_OF_PKT) {
    if (context.output_failure != PS_OK) errno = context.output_errno;
    print_pkt_error(status);
  }
  return status;
}

