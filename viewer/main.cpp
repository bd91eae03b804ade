// lumeno: lists a type 3 ASCII or a type 2 packet readably on standard output.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>

#include "charset_names.h"
#include "command_line.h"
#include "lumeno_context.h"
#include "packet_diagnostics.h"
#include "packet_loop.h"
#include "process_start.h"
#include "visible_form.h"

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
  const DiagnosticSink sink{"lumeno", stderr, command.quiet, pkt_output_form_of(STDERR_FILENO)};
  PacketProgress progress;
  PacketDiagnostics diagnostics(sink, command.packet_name, progress);
  // The hooks' context: a text line that runs across chunks is cut whole,
  // and everything is written in the form asked for. Callers parse what
  // goes into a file or a pipe: it is raw unless -v asks otherwise.
  // The error report at the end shows errno: asking leaves it as it was.
  const int error_before = errno;
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  const bool visible = command.output == LumenoOutput::visible ||
                       (command.output == LumenoOutput::automatic && terminal);
  const OutputForm form = visible ? pkt_locale_visible_form() : OutputForm::raw;
  // The visible form cuts the summary's columns by the locale's characters.
  if (visible) std::setlocale(LC_CTYPE, "");
  LumenoContext context(form, progress);
  // The texts of messages are decoded on a terminal and where --decode
  // asks for it, never with --raw, into the character set of the locale.
  // --charset=NAME: the character set of messages that name none that
  // iconv knows, for the listing's decoding and the JSON lines alike.
  char fallback[CHARSET_NAME_ROOM];
  const bool has_fallback = command.charset != nullptr &&
                            iconv_charset_name(CharsetIdentifier{command.charset, false}, fallback);
  if (command.output != LumenoOutput::raw && (command.decode || terminal)) {
    std::setlocale(LC_CTYPE, "");
    try {
      context.decoding.emplace(nl_langinfo(CODESET), has_fallback ? fallback : nullptr);
    } catch (const std::bad_alloc&) {
      diagnostics.failure("out of memory for decoding");
      return PS_NO_MEMORY;
    }
  }
  errno = error_before;
  // Without --charset, the JSON lines read the texts of a message that
  // names no character set iconv knows as UTF-8 and CP437.
  // On a terminal whose locale is not UTF-8, a JSON line is all ASCII.
  JsonLines json(has_fallback ? fallback : nullptr,
                 form == OutputForm::visible_bytes ? JsonEscapes::ascii : JsonEscapes::utf8);
  SummaryListing summary(context.layout.form(), context.decoding ? &*context.decoding : nullptr);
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
