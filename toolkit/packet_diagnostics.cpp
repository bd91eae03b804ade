// Diagnostics about a packet run, one line each on the sink's stream.
#include "packet_diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A line is put together here and written in one piece, so that it does not
// come apart among other output; a longer one is cut.
constexpr std::size_t LINE_ROOM = 8192;

constexpr std::string_view SIGNATURE = "3ASCII";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Where a type 2 packet header keeps its version, 2 as a little-endian
// 16-bit number.
constexpr std::size_t TYPE2_VERSION_OFFSET = 18;

// Puts the `size` bytes of `line` (room for LINE_ROOM) in `form`, as a
// field, cut where the next piece would leave no room for the newline;
// yields their new size.
std::size_t visible_line(char* line, std::size_t size, OutputForm form) noexcept {
  char shown[LINE_ROOM];
  std::size_t shown_size = 0;
  bool full = false;
  pkt_write_visible(line, size, form, VisiblePlace::field,
                    [&](const char* piece, std::size_t piece_size) {
                      if (full || shown_size + piece_size > sizeof shown - 1) {
                        full = true;
                        return;
                      }
                      std::memcpy(shown + shown_size, piece, piece_size);
                      shown_size += piece_size;
                    });
  std::memcpy(line, shown, shown_size);
  return shown_size;
}

}  // namespace

void PacketDiagnostics::report(const char* file_name, bool is_warning, const char* prefix,
                               const char* format, std::va_list arguments) noexcept {
  if (sink_ == nullptr || (is_warning && sink_->quiet)) return;
  // The error report that may follow on standard output prints errno.
  const int saved_errno = errno;
  char line[LINE_ROOM];
  int used = std::snprintf(line, sizeof line, "%s: %s: %s", sink_->program,
                           file_name != nullptr ? file_name : "", prefix);
  if (used < 0) {
    errno = saved_errno;
    return;
  }
  auto size = static_cast<std::size_t>(used);
  if (size < sizeof line) {
    used = std::vsnprintf(line + size, sizeof line - size, format, arguments);
    size += static_cast<std::size_t>(std::max(used, 0));
  }
  size = std::min(size, sizeof line - 2);
  if (sink_->form != OutputForm::raw) size = visible_line(line, size, sink_->form);
  line[size++] = '\n';
  std::fwrite(line, 1, size, sink_->stream);
  std::fflush(sink_->stream);
  errno = saved_errno;
}

void PacketDiagnostics::noted(const PacketNote& note, std::int64_t byte,
                              std::optional<std::int64_t> message, bool is_warning, bool in_message,
                              const char* format, std::va_list arguments) noexcept {
  if (observer_ == nullptr) {
    char prefix[80] = "";
    if (in_message) message_prefix(prefix);
    report(file_name_, is_warning, prefix, format, arguments);
    return;
  }
  const int saved_errno = errno;
  char text[LINE_ROOM];
  const int used = std::vsnprintf(text, sizeof text, format, arguments);
  const std::size_t size = used < 0 ? 0 : std::min(static_cast<std::size_t>(used), sizeof text - 1);
  observer_->noted(note, byte, message, std::string_view(text, size));
  errno = saved_errno;
}

void PacketDiagnostics::message_prefix(char (&prefix)[80]) const noexcept {
  std::snprintf(prefix, sizeof prefix,
                "message %lld at byte %lld: ", static_cast<long long>(progress_->message_number),
                static_cast<long long>(progress_->message_offset));
}

void PacketDiagnostics::failure(const char* format, ...) noexcept {
  std::va_list arguments;
  va_start(arguments, format);
  report(file_name_, false, "", format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::failure_at(const PacketNote& note, std::int64_t byte,
                                   std::optional<std::int64_t> message, const char* format,
                                   ...) noexcept {
  std::va_list arguments;
  va_start(arguments, format);
  noted(note, byte, message, false, false, format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::warning(const char* format, ...) noexcept {
  std::va_list arguments;
  va_start(arguments, format);
  report(file_name_, true, "", format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::warning_at(const PacketNote& note, std::int64_t byte,
                                   std::optional<std::int64_t> message, const char* format,
                                   ...) noexcept {
  std::va_list arguments;
  va_start(arguments, format);
  noted(note, byte, message, true, false, format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::message_warning(const char* format, ...) noexcept {
  char prefix[80];
  message_prefix(prefix);
  std::va_list arguments;
  va_start(arguments, format);
  report(file_name_, true, prefix, format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::message_warning(const PacketNote& note, const char* format, ...) noexcept {
  std::va_list arguments;
  va_start(arguments, format);
  noted(note, progress_->message_offset, progress_->message_number, true, true, format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::file_warning(const char* file_name, const char* format, ...) noexcept {
  std::va_list arguments;
  va_start(arguments, format);
  report(file_name, true, "", format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::file_failure(const char* file_name, const char* format, ...) noexcept {
  std::va_list arguments;
  va_start(arguments, format);
  report(file_name, false, "", format, arguments);
  va_end(arguments);
}

void PacketDiagnostics::crlf_line_end(std::int64_t offset) noexcept {
  if (crlf_reported_) return;
  crlf_reported_ = true;
  warning_at({PacketNoteKind::crlf_header_lines, "header lines"}, offset, progress_->message_number,
             "header lines end with CR LF, the first at byte %lld: each LF is read as the first "
             "character of the line behind it",
             static_cast<long long>(offset));
}

void pkt_describe_not_type3(std::string_view first_bytes, char* text, std::size_t size) noexcept {
  const char* hint = "its first line is not \"3ASCII\"";
  std::string_view rest = first_bytes;
  const bool marked = rest.starts_with(BYTE_ORDER_MARK);
  if (marked) rest.remove_prefix(BYTE_ORDER_MARK.size());
  const bool signed_packet = rest.starts_with(SIGNATURE);
  const std::string_view line_end =
      signed_packet ? rest.substr(SIGNATURE.size(), 2) : std::string_view();
  if (first_bytes.empty()) {
    hint = "the file is empty";
  } else if (marked && signed_packet && line_end == "\r\n") {
    hint =
        "a UTF-8 byte order mark stands before \"3ASCII\", and its lines end with CR LF "
        "where CR alone is wanted";
  } else if (marked && signed_packet && line_end.starts_with('\n')) {
    hint =
        "a UTF-8 byte order mark stands before \"3ASCII\", and its lines end with LF where "
        "CR is wanted";
  } else if (marked && signed_packet) {
    hint = "a UTF-8 byte order mark stands before \"3ASCII\"";
  } else if (signed_packet && line_end.starts_with('\n')) {
    hint = "its lines end with LF where CR is wanted";
  } else if (first_bytes.size() > TYPE2_VERSION_OFFSET + 1 &&
             first_bytes[TYPE2_VERSION_OFFSET] == 2 && first_bytes[TYPE2_VERSION_OFFSET + 1] == 0) {
    hint = "it looks like a type 2 packet (version 2 in its binary header)";
  }
  std::snprintf(text, size, "not a type 3 ASCII packet: %s", hint);
}
