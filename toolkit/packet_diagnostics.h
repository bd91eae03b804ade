// Diagnostics for people about one run over one packet: failures, and
// warnings about what was skipped, refused or read in an odd way. Each is
// one line "program: file: reason" on the sink's stream (standard error),
// the form err(3) writes; standard output is left to the listings and
// reports that callers parse.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// Where a program's diagnostics go.
struct DiagnosticSink {
  const char* program;  // the program's name, in front of every line
  std::FILE* stream;    // standard error
  bool quiet;           // warnings are left out; failures never are
};

// The diagnostics of one run. The reader tells it where each message
// header begins, so that every diagnostic about a message can name it. A
// default-made one reports nothing.
class PacketDiagnostics {
 public:
  PacketDiagnostics() noexcept = default;
  PacketDiagnostics(const DiagnosticSink& sink, const char* file_name) noexcept
      : sink_(&sink), file_name_(file_name) {}
  PacketDiagnostics(const PacketDiagnostics&) = delete;
  PacketDiagnostics& operator=(const PacketDiagnostics&) = delete;

  // A failure that ends the run, or of the run's files: always reported.
  void failure(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  // Something skipped, refused, cut or read oddly; left out when quiet.
  void warning(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  // A warning about the message whose header was read last, named by its
  // number and offset.
  void message_warning(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  // The same about another file of the run (the converter's output), or
  // another text of its command line.
  void file_warning(const char* file_name, const char* format, ...) noexcept
      __attribute__((format(printf, 3, 4)));
  // A failure of another file of the run.
  void file_failure(const char* file_name, const char* format, ...) noexcept
      __attribute__((format(printf, 3, 4)));

  // The reader begins a message header at `offset`.
  void begin_message(std::int64_t offset) noexcept {
    ++messages_begun_;
    message_offset_ = offset;
  }
  // Number (from 1) and offset of the message header begun last.
  std::int64_t message_number() const noexcept { return messages_begun_; }
  std::int64_t message_offset() const noexcept { return message_offset_; }

  // Warns once per packet that its header lines end with CR LF: the line
  // at `offset` is the first seen to.
  void crlf_line_end(std::int64_t offset) noexcept;

 private:
  void report(const char* file_name, bool is_warning, const char* prefix, const char* format,
              std::va_list arguments) noexcept;

  const DiagnosticSink* sink_ = nullptr;
  const char* file_name_ = nullptr;
  std::int64_t messages_begun_ = 0;
  std::int64_t message_offset_ = 0;
  bool crlf_reported_ = false;
};

// The report of a file that is refused as not a type 3 ASCII packet, from
// its first bytes: its first line, and a hint where those bytes show a
// common cause (LF or CR LF line ends, a byte order mark, a type 2 packet).
// Written into `text` (room for `size` bytes).
void pkt_describe_not_type3(std::string_view first_bytes, char* text, std::size_t size) noexcept;
