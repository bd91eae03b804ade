// Catching SIGINT, SIGTERM and SIGHUP, and ending by them.
#include "interruption.h"

#include <signal.h>

#include <cstdlib>

#include "stop_request.h"

namespace {

// The toolkit's stop request, written by the handler alone: all a handler
// may safely do.
extern "C" void note_signal(int signal_number) { pkt_stop_signal = signal_number; }

constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP};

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
