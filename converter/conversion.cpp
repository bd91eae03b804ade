// The conversion that tarvik's command line asks for: arguments, banner,
// the processing loop, the output closed, the count line, the error report
// and the end by a signal that interrupted it.
#include "conversion.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "address_forms.h"
#include "command_line.h"
#include "conversion_context.h"
#include "host_output.h"
#include "interruption.h"
#include "option_parser.h"
#include "output_packet.h"
#include "packet_diagnostics.h"
#include "packet_loop.h"
#include "packet_time.h"
#include "process_start.h"
#include "tarvik_hooks.h"
#include "visible_form.h"

namespace {

// The status of a run that only shows a text: a write error where it did
// not all reach standard output.
int shown(void (*show)() noexcept) noexcept {
  show();
  return pkt_output_complete() ? 0 : PS_WRITE_ERROR;
}

}  // namespace

int tarvik_convert(int argc, char** argv) noexcept {
  const TarvikCommandLine command_line = read_tarvik_command_line(argc, argv);
  switch (command_line.action) {
    case CommandLineAction::help:
      return shown(print_tarvik_help);
    case CommandLineAction::version:
      return shown(print_tarvik_version);
    case CommandLineAction::usage_failure:
      return COMMAND_LINE_FAILURE;
    case CommandLineAction::run:
      break;
  }
  // Names and texts from outside reach a terminal in the visible form.
  const DiagnosticSink sink{"tarvik", stderr, command_line.quiet,
                            pkt_output_form_of(STDERR_FILENO)};
  const OutputForm shown = pkt_output_form_of(STDOUT_FILENO);
  PacketProgress progress;
  PacketDiagnostics diagnostics(sink, command_line.input, progress);
  warn_of_ignored_arguments(command_line.ignored_arguments, diagnostics);
  ConversionContext context(diagnostics, progress);
  OutputPacket& output = context.output;
  output.name_file(command_line.output);
  context.header_layout = command_line.header_layout;
  context.dest_text = command_line.address;
  if (pkt_parse_either_address(command_line.address, &context.dest_addr, nullptr) != 0) {
    std::fputs("\nError in <to_address> \"", stdout);
    pkt_print_visible(stdout, command_line.address, shown);
    std::fputs("\"\n", stdout);
    diagnostics.file_failure(command_line.address,
                             "not an address of the form Domain#Zone:Net/Node.Point or "
                             "Zone:Net/Node.Point@Domain");
    return COMMAND_LINE_FAILURE;
  }
  // Only the type 2+ header names a time, and a packet's name in a
  // directory is taken from one.
  const bool into_directory = host_is_directory(command_line.output);
  if (context.header_layout == PacketHeaderLayout::TYPE_2PLUS || into_directory) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!read_source_date_epoch(epoch, &context.source_date_epoch)) {
      diagnostics.file_failure("SOURCE_DATE_EPOCH", "not a count of seconds since 1970: %s", epoch);
      return COMMAND_LINE_FAILURE;
    }
  }
  if (into_directory)
    output.name_in_directory(command_line.output,
                             context.source_date_epoch.value_or(std::time(nullptr)));

  std::fputs("\ntarvik packet converter\n", stdout);
  pkt_print_visible(stdout, command_line.input, shown);
  std::fputs(" -=> ", stdout);
  pkt_print_visible(stdout, output.name(), shown);
  std::fputc('\n', stdout);
  PacketStatus status = PS_OK;
  const std::int32_t count =
      pkt_process_with(TARVIK_HOOKS, &context, command_line.input, &status, diagnostics);
  // The progress still queued goes ahead of everything printed after it.
  context.progress_count.show(stdout);
  // Closed before the report, so that a failed close is reported as well.
  const bool output_made = output.is_open();
  output.close(diagnostics,
               (status == PS_OK || status == PS_END_OF_PKT) && interruption_signal() == 0);
  // A lost write outweighs whatever the reading ended with.
  if (output.failed()) {
    status = output.failure();
    diagnostics.file_failure(output.name(), "writing failed: %s",
                             std::strerror(output.failure_errno()));
  }

  std::printf("\n\n ** Converted %ld msgs\n", static_cast<long>(count));
  // Once a packet in a directory has its name, the run has delivered it: a
  // signal since (in the directory's sync, or SIGPIPE from standard output)
  // is taken as coming after the end, so that a caller does not deliver the
  // packet again.
  const bool delivered = output.in_directory() && output.named();
  if (const int signal_number = interruption_signal(); signal_number != 0 && !delivered) {
    std::fflush(stdout);
    // A stop before the packet header was read leaves the output's name
    // as it was.
    if (output.in_directory() && !output.named())
      diagnostics.file_failure(command_line.output, "%s; no packet was left in the directory",
                               strsignal(signal_number));
    else if (output_made)
      diagnostics.file_failure(output.name(),
                               "%s; the packet holds the messages converted before it",
                               strsignal(signal_number));
    else
      diagnostics.file_failure(command_line.output, "%s; no output was made",
                               strsignal(signal_number));
    end_by_signal(signal_number);
  }
  if (status != PS_OK && status != PS_END_OF_PKT) {
    if (output.failed()) errno = output.failure_errno();
    print_pkt_error(status);
  }
  return status;
}
