// The commands that the README and the man pages show, and their runs.
#include "documented_examples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

constexpr const char* INDENT = "    ";

// `line` as the page reads it: the escapes of roff that the examples use,
// each turned into its character.
std::string unescaped(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    const std::string rest = line.substr(i + 1);
    if (rest.starts_with("e")) {
      text += '\\';
    } else if (rest.starts_with("-")) {
      text += '-';
    } else if (rest.starts_with("&")) {
    } else if (rest.starts_with("(aq")) {
      text += '\'';
      i += 2;
    } else if (rest.starts_with("(dq")) {
      text += '"';
      i += 2;
    } else {
      ADD_FAILURE() << "an escape that the examples do not read yet: " << line;
    }
    ++i;
  }
  return text;
}

// Adds each command of `lines` with the lines shown behind it to
// `examples`; the lines before the first command are none.
void add_examples(const std::vector<std::string>& lines, std::vector<DocumentedExample>& examples) {
  const std::size_t first = examples.size();
  for (const std::string& line : lines) {
    if (line.starts_with("$ ")) {
      examples.push_back({line.substr(2), ""});
    } else if (examples.size() > first) {
      examples.back().shown += line + "\n";
    } else {
      ADD_FAILURE() << "a line shown before any command: " << line;
    }
  }
  for (std::size_t i = first; i < examples.size(); ++i) {
    std::string& shown = examples[i].shown;
    while (shown.ends_with("\n\n") || shown == "\n") shown.pop_back();
  }
}

}  // namespace

std::string marked_script(const std::string& document, const std::string& marker) {
  std::istringstream lines(document);
  std::string script;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "<!-- " + marker + ": begin -->") {
      inside = true;
    } else if (line == "<!-- " + marker + ": end -->") {
      inside = false;
    } else if (inside) {
      EXPECT_TRUE(line.starts_with(INDENT)) << "not in the code block: " << line;
      script += line.substr(std::min<std::size_t>(4, line.size())) + "\n";
    }
  }
  return script;
}

std::vector<DocumentedExample> markdown_examples(const std::string& document) {
  std::vector<DocumentedExample> examples;
  std::istringstream input(document);
  std::vector<std::string> block;
  bool in_example = false;
  for (std::string line; std::getline(input, line);) {
    const bool command = line.starts_with(std::string(INDENT) + "$ ");
    if (in_example && !line.empty() && !line.starts_with(INDENT)) {
      add_examples(block, examples);
      block.clear();
      in_example = false;
    }
    if (command) in_example = true;
    if (in_example) block.push_back(line.empty() ? line : line.substr(4));
  }
  add_examples(block, examples);
  return examples;
}

std::vector<DocumentedExample> man_page_examples(const std::string& page) {
  std::vector<DocumentedExample> examples;
  std::istringstream input(page);
  bool in_section = false;
  bool in_block = false;
  std::vector<std::string> block;
  for (std::string line; std::getline(input, line);) {
    if (line.starts_with(".SH")) in_section = line == ".SH EXAMPLES";
    if (!in_section) continue;
    if (line == ".nf") {
      in_block = true;
    } else if (line == ".fi") {
      add_examples(block, examples);
      block.clear();
      in_block = false;
    } else if (in_block) {
      EXPECT_FALSE(line.starts_with(".") || line.starts_with("'"))
          << "a request inside an example: " << line;
      block.push_back(unescaped(line));
    }
  }
  return examples;
}

std::string as_a_terminal_shows(const std::string& output) {
  std::string shown;
  std::string line;
  std::size_t column = 0;
  for (const char c : output) {
    if (c == '\n') {
      shown += line + "\n";
      line.clear();
      column = 0;
    } else if (c == '\r') {
      column = 0;
    } else {
      if (column < line.size()) {
        line[column] = c;
      } else {
        line += c;
      }
      ++column;
    }
  }
  return shown + line;
}

ProgramRun run_script(const std::string& script, const std::string& directory,
                      const std::vector<std::string>& programs) {
  std::string path;
  for (const std::string& program : programs)
    path += std::filesystem::path(program).parent_path().string() + ":";
  const char* system_path = std::getenv("PATH");
  path += system_path != nullptr ? system_path : "/usr/bin:/bin";
  return run_program("/bin/sh", {"-c", script},
                     {.directory = directory, .environment = {{"PATH", path}}});
}

bool run_failed(const ProgramRun& run) {
  return run.exit_status < 0 || (run.exit_status >= 1 && run.exit_status <= 8) ||
         run.exit_status == 255;
}
