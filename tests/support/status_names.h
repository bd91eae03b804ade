// Names, not numbers, for the packet statuses that failure messages tell.
#pragma once

#include <string>

#include "packet_status.h"

// "PS_OK", ..., "PS_END_OF_PKT"; "status N" for a code outside them; a program's exit status is
// one.
std::string status_name(int status);

// Statuses compared, and told by name when they differ.
#define EXPECT_STATUS(actual, expected) EXPECT_EQ(status_name(actual), status_name(expected))
#define ASSERT_STATUS(actual, expected) ASSERT_EQ(status_name(actual), status_name(expected))
