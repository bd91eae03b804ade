// The count of open file descriptors, by which the tests and the fuzz
// targets see that a run closed every file it opened.
#pragma once

// The number of file descriptors this process holds open.
int open_descriptors();
