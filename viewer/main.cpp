// lumeno: lists a type 3 ASCII or a type 2 packet readably on standard output.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "lumeno_context.h"
#include "packet_diagnostics.h"
#include "packet_loop.h"
#include "process_start.h"
#include "visible_bytes.h"

namespace {

// As a process status, a command line that is not accepted.
constexpr int USAGE_FAILURE = 255;

// Flushes standard output and tells whether everything reached it.
bool output_complete() noexcept { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace

int main(int argc, char** argv) {
  if (!pkt_start_process()) return PS_OPEN_ERROR;
  // Fully buffered: the listing is written in large blocks.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);

  const LumenoCommandLine command = read_lumeno_command_line(argc, argv);
  switch (command.action) {
    case LumenoAction::help:
      print_lumeno_help();
      return output_complete() ? 0 : PS_WRITE_ERROR;
    case LumenoAction::version:
      print_lumeno_version();
      return output_complete() ? 0 : PS_WRITE_ERROR;
    case LumenoAction::usage_failure:
      return USAGE_FAILURE;
    case LumenoAction::list:
      break;
  }
  const DiagnosticSink sink{"lumeno", stderr, command.quiet};
  PacketProgress progress;
  PacketDiagnostics diagnostics(sink, command.packet_name, progress);
  // The hooks' context: a text line that runs across chunks is cut whole,
  // and everything is written in the form asked for. Callers parse what
  // goes into a file or a pipe: it is raw unless -v asks otherwise.
  // The error report at the end shows errno: asking leaves it as it was.
  const int error_before = errno;
  const bool visible = command.output == LumenoOutput::visible ||
                       (command.output == LumenoOutput::automatic && isatty(STDOUT_FILENO) == 1);
  LumenoContext context(visible ? visible_form_of_locale() : OutputForm::raw, progress);
  errno = error_before;
  // The character set for the JSON lines of a header that names none that
  // iconv knows: the one place where the value of --charset=NAME is taken;
  // none yet, so such texts are read as UTF-8 and CP437.
  const char* const unnamed_charset = nullptr;
  JsonLines json(unnamed_charset);
  SummaryListing summary(context.layout.form());
  if (command.mode == LumenoMode::json) context.json = &json;
  if (command.mode == LumenoMode::summary) context.summary = &summary;
  PacketStatus status = PS_OK;
  const std::int32_t count = pkt_process(&context, command.packet_name, &status, diagnostics,
                                         PacketFormats::type3_and_type2);
  if (command.mode == LumenoMode::json) {
    // Standard output holds only the JSON lines: the status is in the last
    // one, and the reason of a failure went to standard error.
    JsonLines::run_end(count, status);
  } else {
    std::printf("\n\n\n ** \"Processed\" %ld msgs\n", static_cast<long>(count));
    if (status != PS_OK && status != PS_END_OF_PKT) print_pkt_error(status);
  }
  // A listing that could not be written is no success; the report goes to
  // standard error, since standard output is the broken channel.
  if (!output_complete()) {
    diagnostics.file_failure("standard output", "%s", std::strerror(errno));
    pkt_report_error(stderr, PS_WRITE_ERROR);
    return PS_WRITE_ERROR;
  }
  return status;
}
