// The fault seam of a test build of tarvik, armed from its environment
// before main: PACKET_FAULT names one failure.
//   "OPERATION:N", OPERATION a host-file operation's name ("write:3",
//     "unlink:1"): the Nth operation of that kind fails;
//   "link:TARGET": right before the create, a symbolic link to TARGET is
//     planted at the output's name, PACKET_FAULT_OUTPUT;
//   "file:": right before the first sync, a file is put at
//     PACKET_FAULT_OUTPUT, as a program that keeps no reservation would;
//   "kill:N": the process is killed in the middle of the Nth system write
//     to the output, after half of its bytes;
//   "short": every system write to the output writes at most 3 bytes;
//   "eintr": every other system write to the output is interrupted before
//     it writes anything;
//   "signal:SIGNAL:OPERATION:N": right before the Nth operation of that
//     kind, the process sends itself the signal of that number
//     ("signal:15:sync:2": SIGTERM as the directory of a packet is synced,
//     after the packet's name is linked), as a signal that comes while a
//     slow disk holds the call.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fault_seam.h"
#include "operation_names.h"

namespace {

const char* link_target = nullptr;

void plant_link() {
  if (const char* output = std::getenv("PACKET_FAULT_OUTPUT")) (void)symlink(link_target, output);
}

void plant_file() {
  const char* output = std::getenv("PACKET_FAULT_OUTPUT");
  if (output == nullptr) return;
  if (FILE* file = std::fopen(output, "wx")) {
    std::fputs("planted", file);
    std::fclose(file);
  }
}

void kill_process() { std::raise(SIGKILL); }

int signal_to_send = 0;
long operations_before_signal = 0;

void signal_in_turn() {
  if (operations_before_signal > 0 && --operations_before_signal == 0) std::raise(signal_to_send);
}

void arm(const std::string& request) {
  const std::size_t colon = request.find(':');
  const std::string kind = request.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : request.substr(colon + 1);
  const long nth = std::strtol(rest.c_str(), nullptr, 10);
  if (kind == "link") {
    link_target = std::getenv("PACKET_FAULT") + colon + 1;
    before_host_operation(HostOperation::create, plant_link);
  } else if (kind == "file") {
    before_host_operation(HostOperation::sync, plant_file);
  } else if (kind == "kill") {
    fault_system_writes({.cut_at = nth, .after_cut = kill_process});
  } else if (kind == "signal") {
    // SIGNAL:OPERATION:N
    const std::size_t second = rest.find(':');
    const std::size_t third = rest.find(':', second + 1);
    const std::optional<HostOperation> operation =
        host_operation_named(rest.substr(second + 1, third - second - 1));
    if (second == std::string::npos || third == std::string::npos || !operation) return;
    signal_to_send = static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
    operations_before_signal = std::strtol(rest.c_str() + third + 1, nullptr, 10);
    before_host_operation(*operation, signal_in_turn);
  } else if (kind == "short") {
    fault_system_writes({.most = 3});
  } else if (kind == "eintr") {
    fault_system_writes({.interrupt_odd = true});
  } else if (const std::optional<HostOperation> operation = host_operation_named(kind)) {
    fail_host_operation_of(*operation, nth);
  }
}

const bool armed = [] {
  if (const char* request = std::getenv("PACKET_FAULT")) arm(request);
  return true;
}();

}  // namespace
