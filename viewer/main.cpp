// lumeno: lists a type 3 ASCII or a type 2 packet readably on standard output.
// The entry point: the command line, the form of the output, the locale,
// the run, and a listing that could not be written.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "charset_names.h"
#include "command_line.h"
#include "lumeno_run.h"
#include "memory_probe.h"
#include "option_parser.h"
#include "packet_diagnostics.h"
#include "process_start.h"
#include "visible_form.h"

namespace {

// As a process status, a command line that is not accepted.
constexpr int USAGE_FAILURE = 255;

// The packets that --check checks: those named, or the default one.
std::span<const char* const> checked_packets(const LumenoCommandLine& command) noexcept {
  static const char* const DEFAULT_PACKETS[] = {DEFAULT_PACKET_NAME};
  if (command.packet_names.empty()) return DEFAULT_PACKETS;
  return {command.packet_names.data(), command.packet_names.size()};
}

}  // namespace

int main(int argc, char** argv) {
  if (!pkt_start_process()) return PS_OPEN_ERROR;
  // Fully buffered: the listing is written in large blocks.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);

  const LumenoCommandLine command = read_lumeno_command_line(argc, argv);
  switch (command.action) {
    case CommandLineAction::help:
      print_lumeno_help();
      return pkt_output_complete() ? 0 : PS_WRITE_ERROR;
    case CommandLineAction::version:
      print_lumeno_version();
      return pkt_output_complete() ? 0 : PS_WRITE_ERROR;
    case CommandLineAction::usage_failure:
      return USAGE_FAILURE;
    case CommandLineAction::run:
      break;
  }
  // A check's warnings about a packet are its findings, or say what its
  // findings say: standard error keeps the failures alone.
  const DiagnosticSink sink{"lumeno", stderr, command.quiet || command.check,
                            pkt_output_form_of(STDERR_FILENO)};
  PacketProgress progress;
  PacketDiagnostics diagnostics(sink, command.packet_name, progress);
  warn_of_ignored_arguments(command.ignored_arguments, diagnostics);
  // Everything is written in the form asked for. Callers parse what goes
  // into a file or a pipe: it is raw unless -v asks otherwise.
  // The error report at the end shows errno: asking leaves it as it was.
  const int error_before = errno;
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  const bool visible = command.output == LumenoOutput::visible ||
                       (command.output == LumenoOutput::automatic && terminal);
  LumenoForm form;
  form.mode = command.mode;
  form.shown = visible ? pkt_locale_visible_form() : OutputForm::raw;
  // --charset=NAME: the character set of messages that name none that iconv
  // knows, for the listing's decoding and the JSON lines alike.
  char fallback[CHARSET_NAME_ROOM];
  if (command.charset != nullptr &&
      iconv_charset_name(CharsetIdentifier{command.charset, false}, fallback))
    form.fallback = fallback;
  // The texts of messages are decoded on a terminal and where --decode
  // asks for it, never with --raw, into the character set of the locale.
  // The visible form cuts the summary's columns by the locale's characters.
  const bool decoded = command.output != LumenoOutput::raw && (command.decode || terminal);
  bool locale_failed = false;
  if (visible || decoded) {
    // A locale that is not installed leaves the C locale, as everywhere;
    // one that memory ran out for is no such choice. A locale that did not
    // load is tried once more, since the memory may be back, and where it
    // fails again memory itself is asked: the C library does not always
    // say ENOMEM where that was the cause.
    errno = 0;
    bool loaded = std::setlocale(LC_CTYPE, "") != nullptr;
    if (!loaded) loaded = std::setlocale(LC_CTYPE, "") != nullptr;
    locale_failed = !loaded && (errno == ENOMEM || pkt_memory_ran_out());
  }
  if (decoded) form.decoded_into = nl_langinfo(CODESET);
  errno = error_before;
  form.check = command.check;
  form.silent = command.check && command.quiet;
  int status = PS_OK;
  if (command.charset_out_of_memory)
    status = end_without_memory(form, diagnostics, "for the character set");
  else if (locale_failed)
    status = end_without_memory(form, diagnostics, "for the locale");
  else if (command.check)
    status = run_lumeno_check(form, checked_packets(command), sink);
  else
    status = run_lumeno(form, command.packet_name, diagnostics);
  // A listing that could not be written is no success; the report goes to
  // standard error, since standard output is the broken channel.
  if (!pkt_output_complete()) {
    diagnostics.file_failure("standard output", "%s", std::strerror(errno));
    pkt_report_error(stderr, PS_WRITE_ERROR);
    return PS_WRITE_ERROR;
  }
  return status;
}
