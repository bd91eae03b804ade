// Test support for the converter: what tarvik prints around a conversion.
#include "tarvik_output.h"

// Builds the texts expected from tarvik, so that a test can join banner, count line and error
// report and compare the whole output. without_errno brings real output into the "N" form that
// error_report has by default.
std::string tarvik_banner(const std::string& input, const std::string& output) {
  return "\ntarvik packet converter\n" + input + " -=> " + output + "\n";
}

std::string tarvik_count_line(int count) {
  return "\n\n ** Converted " + std::to_string(count) + " msgs\n";
}

std::string error_report(const std::string& text, const std::string& error_number) {
  return "\nERROR: " + text + " (errno = " + error_number + ")\n";
}

std::string without_errno(const std::string& text) {
  static const std::string MARK = "errno = ";
  std::string result;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(MARK, from)) != std::string::npos;) {
    // The copy includes the mark itself, and the number behind it is then skipped: "(errno = 17)"
    // becomes "(errno = N)".
    result.append(text, from, at + MARK.size() - from);
    result += 'N';
    from = at + MARK.size();
    if (from < text.size() && text[from] == '-') ++from;
    while (from < text.size() && text[from] >= '0' && text[from] <= '9') ++from;
  }
  // Without a mark, from is still 0 and this copies the whole text.
  result.append(text, from, std::string::npos);
  return result;
}

std::vector<std::string> with_files(std::vector<std::string> arguments, const std::string& input,
                                    const std::string& output) {
  for (std::string& argument : arguments) {
    if (argument == "IN") argument = input;
    if (argument == "OUT") argument = output;
  }
  return arguments;
}
