// The commands that the README and the man pages show, found where the
// documents show them and run as they stand: every example that a user
// may copy is tried, and what the document shows it write is compared with
// what it writes.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"

// A command that a document shows, and what the document shows it write.
struct DocumentedExample {
  std::string command;
  std::string shown;  // its lines, each ended by a newline; empty: nothing
};

// The lines of `document` between the lines "<!-- MARKER: begin -->" and
// "<!-- MARKER: end -->", each without the four blanks that indent a code
// block, as one script; empty where the markers are missing.
std::string marked_script(const std::string& document, const std::string& marker);

// A Markdown document's examples: each line "    $ command" of a code
// block, and the lines behind it up to the next command or the end of the
// block (the first line that is neither indented nor empty), without their
// indent and without the empty lines at its end.
std::vector<DocumentedExample> markdown_examples(const std::string& document);

// A man page's examples: in its EXAMPLES section, each line "$ command" of
// a block between .nf and .fi, and the lines behind it up to the next
// command or the end of the block, the page's escapes read (\e, \-, \&,
// \(aq, \(dq; any other fails the test, which then learns it here).
std::vector<DocumentedExample> man_page_examples(const std::string& page);

// What a terminal shows of `output`: a CR takes the line back to its
// start, and what follows writes over what the line held.
std::string as_a_terminal_shows(const std::string& output);

// Runs `script` with /bin/sh in `directory`, the directories of the
// `programs` first on the search path.
ProgramRun run_script(const std::string& script, const std::string& directory,
                      const std::vector<std::string>& programs);

// Whether a run failed: killed by a signal, or ended with a status that
// the programs give a failure (1 to 8, 255). 0, 9 and every status of
// another tool's success pass.
bool run_failed(const ProgramRun& run);
