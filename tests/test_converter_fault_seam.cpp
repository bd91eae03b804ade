// The fault seam of a test build of tarvik, driven by its environment:
// PACKET_FAULT names one failure of the host-file layer on the output.
//   "write:N", "truncate:N", "close:N": the Nth operation of that kind
//     after the output was created fails (the first close is the input's);
//   "remove": deleting the old output fails, and the file stays;
//   "link:TARGET": right before the create, a symbolic link to TARGET is
//     planted at the output's name, PACKET_FAULT_OUTPUT;
//   "kill:N": the process is killed in the middle of the Nth system write
//     to the output, after half of its bytes;
//   "short": every system write to the output writes at most 3 bytes;
//   "eintr": every other system write to the output is interrupted before
//     it writes anything.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "fault_injection.h"

namespace {

struct Fault {
  std::string kind;  // the operation, "remove", "link", "kill", "short", "eintr", or empty
  long nth = 0;
  std::string target;
};

Fault read_fault() {
  Fault fault;
  const char* text = std::getenv("PACKET_FAULT");
  if (text == nullptr) return fault;
  const std::string request = text;
  const std::size_t colon = request.find(':');
  fault.kind = request.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : request.substr(colon + 1);
  if (fault.kind == "link")
    fault.target = rest;
  else
    fault.nth = std::strtol(rest.c_str(), nullptr, 10);
  return fault;
}

const Fault& the_fault() {
  static const Fault fault = read_fault();
  return fault;
}

const char* kind_of(HostOperation operation) {
  switch (operation) {
    case HostOperation::write:
      return "write";
    case HostOperation::truncate:
      return "truncate";
    case HostOperation::close:
      return "close";
    default:
      return "";
  }
}

bool output_created = false;
long operations = 0;
long system_writes = 0;

}  // namespace

bool host_fault(HostOperation operation) noexcept {
  const Fault& fault = the_fault();
  if (operation == HostOperation::remove) return fault.kind == "remove";
  if (operation == HostOperation::create) {
    output_created = true;
    if (fault.kind == "link") {
      if (const char* output = std::getenv("PACKET_FAULT_OUTPUT"))
        (void)symlink(fault.target.c_str(), output);
    }
    return false;
  }
  if (!output_created || fault.kind != kind_of(operation)) return false;
  return ++operations == fault.nth;
}

ssize_t host_system_write(int fd, const void* bytes, std::size_t count, off_t offset) noexcept {
  const Fault& fault = the_fault();
  ++system_writes;
  if (fault.kind == "kill" && system_writes == fault.nth) {
    (void)::pwrite(fd, bytes, count / 2, offset);
    std::raise(SIGKILL);
  }
  if (fault.kind == "short" && count > 3) count = 3;
  if (fault.kind == "eintr" && system_writes % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  return ::pwrite(fd, bytes, count, offset);
}
