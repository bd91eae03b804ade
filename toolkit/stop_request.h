// A request to stop reading a packet, made from a program's signal handler:
// the one seam through which an interruption reaches the toolkit.
#pragma once

#include <csignal>

// The signal that asked the reading to stop; 0 while none did. A program's
// signal handler sets it, which is all a handler may safely do; the toolkit
// only reads it. It is looked at before every read of the input and every
// open of one, between the blocks of a skip and the chunks of a text, and
// before each message header: once it is set, each of them fails as an
// interrupted read (EINTR, PS_READ_ERROR) and reports nothing, so that the
// message in hand is dropped whole and the program that asked may end the
// run. A blocked read or open is cut short by the signal itself, which the
// handler must therefore catch without SA_RESTART.
extern volatile std::sig_atomic_t pkt_stop_signal;

// Whether a stop was asked for.
inline bool pkt_stop_requested() noexcept { return pkt_stop_signal != 0; }
