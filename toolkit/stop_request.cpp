// The stop request's flag.
#include "stop_request.h"

volatile std::sig_atomic_t pkt_stop_signal = 0;
