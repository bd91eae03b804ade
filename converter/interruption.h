// Signals that end a conversion early. SIGINT, SIGTERM, SIGHUP and SIGPIPE
// are caught as the toolkit's stop request: the reading stops at once, even
// in a read that waits for bytes, the message in hand is dropped, the
// output is closed as a complete packet, and the program then ends by the
// same signal, so that its caller sees that it was interrupted. A signal
// that comes once a packet in a directory has its name comes too late: the
// run is a success.
#pragma once

// Catches the four signals.
void catch_interruptions() noexcept;

// The signal that asked the conversion to stop; 0 while none did.
int interruption_signal() noexcept;

// Ends the process by `signal`, with its default action.
[[noreturn]] void end_by_signal(int signal) noexcept;
