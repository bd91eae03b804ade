// Report texts of the status codes and the error report.
#include "packet_status.h"

#include <array>
#include <cerrno>

namespace {

constexpr std::array<const char*, 10> STATUS_TEXTS = {
    "No error",       "Out of memory",          "Open error",  "Read error", "Bad pkt header",
    "Bad msg header", "Not a type 3 ASCII pkt", "Write error", "Seek error", "End of pkt",
};

}  // namespace

const char* pkt_status_text(PacketStatus code) noexcept {
  if (code < 0 || code >= static_cast<PacketStatus>(STATUS_TEXTS.size())) return nullptr;
  return STATUS_TEXTS[static_cast<std::size_t>(code)];
}

void pkt_report_error(std::FILE* stream, PacketStatus code) noexcept {
  const int error_number = errno;  // taken before any output can change it
  if (const char* text = pkt_status_text(code)) {
    std::fprintf(stream, "\nERROR: %s (errno = %d)\n", text, error_number);
  } else {
    std::fprintf(stream, "\nERROR: Unknown (#%d)\n", code);
  }
}

void print_pkt_error(PacketStatus code) noexcept { pkt_report_error(stdout, code); }
