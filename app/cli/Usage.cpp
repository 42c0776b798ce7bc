/*
 * Builds the help text that the command line prints for --help and after usage errors. The forms,
 * the options and the summary are plain text kept apart from the layout, and usageText joins them
 * in that order on each call. Nothing here parses arguments: convert and runCommandLine compare
 * the option strings themselves, so an option added or renamed there must be changed here too.
 */
#include "app/cli/Usage.h"

namespace wren {

const std::vector<const char*>& commandForms() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const std::vector<const char*> forms = {
      "[FILE.md...]",
      "--to html|page [FILE|-] [-o OUT]",
      "--to docx|rtf|pdf [FILE|-] -o OUT",
      "--to pdf --no-page-numbers [FILE|-] -o OUT.pdf",
      "--to docx|pdf --remote-pictures=load|never [FILE|-] -o OUT",
      "--self-test",
  };
  return forms;
}

const std::vector<CommandOption>& commandOptions() {
  static const std::vector<CommandOption> options = {
      {"--to html [FILE|-]", "write the HTML fragment of FILE (or standard input) to standard output, or to OUT with -o"},
      {"--to page [FILE|-]", "write a complete HTML page with the preview style sheet"},
      {"--to docx [FILE|-] -o OUT.docx", "write a Word document, as the window's Word export does"},
      {"--to rtf [FILE|-] -o OUT.rtf", "write a Rich Text document, as the window's Rich Text export does"},
      {"--to pdf [FILE|-] -o OUT.pdf",
       "print the page into a PDF, as the window's PDF export does, with links, bookmarks and page numbers (needs "
       "a display, or Xvfb installed)"},
      {"--no-page-numbers", "with --to pdf: no page numbers and title in the margins"},
      {"--remote-pictures=load|never",
       "with --to docx or pdf: download the document's pictures from web servers, or never ask any server "
       "(default: as the reader's Remote Pictures setting says; Ask loads them only in the folders allowed)"},
      {"-o OUT", "write to OUT: a file is replaced only once the new one is whole, through a symbolic link and "
                 "keeping its permissions; a named pipe or a device is written as it is; - is standard output"},
      {"--self-test", "run the Markdown engine's conformance check"},
      {"--help", "show this help"},
      {"--version", "show the version"},
  };
  return options;
}

const char* commandSummary() {
  return "Without options, opens the files (or the welcome document) in the reader; a reader already running "
         "opens them in new windows. Names after -- are files, even those that start with -.";
}

std::string usageText() {
  std::string text;
  const char* lead = "Usage: ";
  for (const char* form : commandForms()) {
    text += std::string(lead) + "wrenfold-markdown " + form + "\n";
    // Seven spaces, as wide as "Usage: ", so the later forms line up under the first.
    lead = "       ";
  }
  text += std::string("\n") + commandSummary() + "\n\n";
  // Counts the two leading spaces: a synopsis of up to 20 characters shares its line with the
  // description. "--help" makes 8 characters and gets 15 spaces; "--to docx [FILE|-] -o OUT.docx"
  // makes 32, so its description moves down.
  constexpr std::size_t kColumn = 23;
  for (const CommandOption& option : commandOptions()) {
    std::string line = std::string("  ") + option.synopsis;
    // A long synopsis gets its own line; the description starts in the column.
    line += line.size() + 1 <= kColumn ? std::string(kColumn - line.size(), ' ') : "\n" + std::string(kColumn, ' ');
    // Descriptions are not wrapped here; a long one is left to the terminal.
    text += line + option.description + "\n";
  }
  return text;
}

}  // namespace wren
