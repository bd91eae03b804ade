// tarvik's hooks as the loop takes them: the five named ones of every
// program and the converter's own at the end of the packet.
#pragma once

#include "packet_loop.h"

extern const PacketHooks TARVIK_HOOKS;
