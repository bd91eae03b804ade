// Diagnostics for people about one run over one packet: failures, and
// warnings about what was skipped, refused or read in an odd way. Each is
// one line "program: file: reason" on the sink's stream (standard error),
// the form err(3) writes; standard output is left to the listings and
// reports that callers parse. Also the description of a file that is no
// type 3 packet, from its first bytes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "packet_observer.h"
#include "packet_progress.h"
#include "visible_form.h"

// Where a program's diagnostics go.
struct DiagnosticSink {
  const char* program;  // the program's name, in front of every line
  std::FILE* stream;    // standard error
  bool quiet;           // warnings are left out; failures never are
  // The form of every line: visible where the stream is a terminal, since
  // the file names and texts in it come from outside.
  OutputForm form = OutputForm::raw;
};

// The diagnostics of one run. Every diagnostic about a message names it by
// its number and offset, which it reads from the run's progress. One made
// without a sink reports nothing; one made without a progress keeps its
// own. Where an observer is given, each warning and refusal of a note goes
// to it instead of the sink, quiet or not; the others go to the sink.
class PacketDiagnostics {
 public:
  PacketDiagnostics() noexcept = default;
  explicit PacketDiagnostics(PacketProgress& progress) noexcept : progress_(&progress) {}
  PacketDiagnostics(const DiagnosticSink& sink, const char* file_name,
                    PacketProgress& progress) noexcept
      : sink_(&sink), file_name_(file_name), progress_(&progress) {}
  PacketDiagnostics(const PacketDiagnostics&) = delete;
  PacketDiagnostics& operator=(const PacketDiagnostics&) = delete;

  // A failure that ends the run, or of the run's files: always reported.
  void failure(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  // A refusal of `note` that ends the run, at `byte` of the packet, of the
  // message header numbered `message` (0 for the packet header): reported
  // as failure() reports.
  void failure_at(const PacketNote& note, std::int64_t byte, std::optional<std::int64_t> message,
                  const char* format, ...) noexcept __attribute__((format(printf, 5, 6)));
  // Something skipped, refused, cut or read oddly; left out when quiet.
  void warning(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  // A warning of `note` at `byte`, as failure_at's place; reported as
  // warning() reports.
  void warning_at(const PacketNote& note, std::int64_t byte, std::optional<std::int64_t> message,
                  const char* format, ...) noexcept __attribute__((format(printf, 5, 6)));
  // A warning about the message whose header was read last, named by its
  // number and offset.
  void message_warning(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  // The same, of `note`.
  void message_warning(const PacketNote& note, const char* format, ...) noexcept
      __attribute__((format(printf, 3, 4)));
  // The same about another file of the run (the converter's output), or
  // another text of its command line.
  void file_warning(const char* file_name, const char* format, ...) noexcept
      __attribute__((format(printf, 3, 4)));
  // A failure of another file of the run.
  void file_failure(const char* file_name, const char* format, ...) noexcept
      __attribute__((format(printf, 3, 4)));

  // The run's progress, which the loop and the readers keep.
  PacketProgress& progress() noexcept { return *progress_; }

  // The run's observer, nullptr where it has none.
  PacketObserver* observer() const noexcept { return observer_; }
  void set_observer(PacketObserver* observer) noexcept { observer_ = observer; }

  // Warns once per packet that its header lines end with CR LF: the line
  // at `offset` is the first seen to.
  void crlf_line_end(std::int64_t offset) noexcept;

 private:
  void report(const char* file_name, bool is_warning, const char* prefix, const char* format,
              std::va_list arguments) noexcept;
  // Hands a note's text to the observer, or where the run has none reports
  // it as report() does, behind the prefix of the message in hand with
  // `in_message`.
  void noted(const PacketNote& note, std::int64_t byte, std::optional<std::int64_t> message,
             bool is_warning, bool in_message, const char* format, std::va_list arguments) noexcept;
  // The prefix "message N at byte B: " of the message in hand.
  void message_prefix(char (&prefix)[80]) const noexcept;

  const DiagnosticSink* sink_ = nullptr;
  const char* file_name_ = nullptr;
  PacketProgress own_progress_;
  PacketProgress* progress_ = &own_progress_;
  PacketObserver* observer_ = nullptr;
  bool crlf_reported_ = false;
};

// The report of a file that is refused as not a type 3 ASCII packet, from
// its first bytes: its first line, and a hint where those bytes show a
// common cause (LF or CR LF line ends, a byte order mark, a type 2 packet).
// Written into `text` (room for `size` bytes).
void pkt_describe_not_type3(std::string_view first_bytes, char* text, std::size_t size) noexcept;
