// Catching SIGINT, SIGTERM, SIGHUP and SIGPIPE, and ending by them.
#include "interruption.h"

#include <signal.h>

#include <cstdlib>

#include "stop_request.h"

namespace {

// The toolkit's stop request, written by the handler alone: all a handler
// may safely do.
extern "C" void note_signal(int signal_number) { pkt_stop_signal = signal_number; }

// SIGPIPE too: a standard output whose reader has gone (tarvik ... | head)
// stops the conversion as the others do, so that the reservation of a
// packet in a directory is removed and the end is said, instead of the
// process dying in the middle of a write.
constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

}  // namespace

void catch_interruptions() noexcept {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read or an open of the input that waits for bytes is
  // cut short, so that the toolkit sees the stop request at once.
  action.sa_flags = 0;
  for (const int signal_number : CAUGHT) {
    // A signal that the caller made the process ignore (a job started in
    // the background) stays ignored.
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

int interruption_signal() noexcept { return pkt_stop_signal; }

void end_by_signal(int signal_number) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal_number);
  // Only a signal that the caller made the process ignore comes back here.
  std::_Exit(128 + signal_number);
}
