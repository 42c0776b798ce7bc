#pragma once
// What the program's command line offers, in one table: --help prints it and the manual
// page wrenfold-markdown(1) is made from it, so the two never disagree.

#include <string>
#include <vector>

namespace wren {

struct CommandOption {
  const char* synopsis;     // "--to html [FILE|-]"
  const char* description;  // one sentence
};

// The forms of the command, one a line, without the program name.
const std::vector<const char*>& commandForms();
const std::vector<CommandOption>& commandOptions();
// What a run without options does.
const char* commandSummary();

// The text --help prints.
std::string usageText();

}  // namespace wren
