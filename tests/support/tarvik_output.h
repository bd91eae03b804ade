// Test support for the converter: what tarvik prints around a conversion.
#pragma once

#include <string>

std::string tarvik_banner(const std::string& input, const std::string& output);
std::string tarvik_count_line(int count);

// An error report; "N" stands for an error number that the system chooses.
std::string error_report(const std::string& text, const std::string& error_number = "N");

// Replaces the number behind each "errno = " with "N": which error number the
// system leaves behind a call that did not fail is its own affair.
std::string without_errno(const std::string& text);
