// What both programs do around their runs: before they open any file,
// closed standard descriptors opened onto /dev/null and SIGXFSZ ignored;
// at the end, the check that standard output took all it was given.
#pragma once

// Makes sure that descriptors 0, 1 and 2 are open, onto /dev/null where one
// is closed, so that no file the program opens takes the place of standard
// input, output or error; and ignores SIGXFSZ, so that a file-size limit
// makes a write fail (EFBIG) instead of killing the process in the middle
// of it. False when a closed descriptor cannot be opened onto /dev/null.
bool pkt_start_process() noexcept;

// Flushes standard output and tells whether everything written to it
// reached it.
bool pkt_output_complete() noexcept;
