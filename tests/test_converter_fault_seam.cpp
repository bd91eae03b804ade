// The fault seam of a test build of tarvik, driven by its environment:
// PACKET_FAULT names one failure of the host-file layer on the output.
//   "seek:N", "tell:N", "write:N", "commit:N", "close:N": the Nth operation
//     of that kind after the output was created fails;
//   "remove": deleting the old output fails, and the file stays;
//   "link:TARGET": right before the create, a symbolic link to TARGET is
//     planted at the output's name, PACKET_FAULT_OUTPUT;
//   "kill:N": the process is killed at the Nth write to the output, in the
//     middle of whatever it was writing.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "fault_injection.h"

namespace {

struct Fault {
  std::string kind;  // the operation, "remove", "link", or empty for none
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

const char* kind_of(HostOperation operation) {
  switch (operation) {
    case HostOperation::seek:
      return "seek";
    case HostOperation::tell:
      return "tell";
    case HostOperation::write:
      return "write";
    case HostOperation::commit:
      return "commit";
    case HostOperation::close:
      return "close";
    default:
      return "";
  }
}

bool output_created = false;
long counted = 0;

}  // namespace

bool host_fault(HostOperation operation) noexcept {
  static const Fault fault = read_fault();
  if (operation == HostOperation::remove) return fault.kind == "remove";
  if (operation == HostOperation::create) {
    output_created = true;
    if (fault.kind == "link") {
      if (const char* output = std::getenv("PACKET_FAULT_OUTPUT"))
        (void)symlink(fault.target.c_str(), output);
    }
    return false;
  }
  if (!output_created) return false;
  if (fault.kind == "kill") {
    if (operation == HostOperation::write && ++counted == fault.nth) std::raise(SIGKILL);
    return false;
  }
  if (fault.kind != kind_of(operation)) return false;
  return ++counted == fault.nth;
}
