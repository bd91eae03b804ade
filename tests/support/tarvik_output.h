// Test support for the converter: what tarvik prints around a conversion.
#pragma once

#include <string>
#include <vector>

std::string tarvik_banner(const std::string& input, const std::string& output);
std::string tarvik_count_line(int count);

// An error report; "N" stands for an error number that the system chooses.
std::string error_report(const std::string& text, const std::string& error_number = "N");

// `arguments` with the paths of the files where they stand as "IN" and
// "OUT".
std::vector<std::string> with_files(std::vector<std::string> arguments, const std::string& input,
                                    const std::string& output);

// Replaces the number behind each "errno = " with "N": which error number the
// system leaves behind a call that did not fail is its own affair.
std::string without_errno(const std::string& text);
