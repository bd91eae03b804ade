// Test support: a whole type 2 packet in memory walked as a reader walks
// it, each part handed to the packet checks.
#pragma once

#include <cstddef>
#include <string_view>

#include "check_findings.h"

// The findings of the type 2 packet `bytes`: its header; each packed
// message's record, then its text, handed to the line checks in pieces of
// `piece` bytes (the reader's chunks are 4096); the packet's end and what
// lies behind it. Nothing for a file shorter than a packet header.
CheckFindings check_whole_packet(std::string_view bytes, std::size_t piece = 4096);
