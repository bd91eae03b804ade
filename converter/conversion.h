// The conversion that tarvik's command line asks for.
#pragma once

// The value that tarvik_convert returns for a command line it does not accept.
inline constexpr int COMMAND_LINE_FAILURE = -1;

// Converts the packet that the arguments name (options, then input, output
// and destination address), printing the banner, the progress, the count line and any error
// report. Yields the final status, or COMMAND_LINE_FAILURE.
int tarvik_convert(int argc, char** argv) noexcept;
