// Writes the manual page wrenfold-markdown(1) from the same table of options that --help
// prints, so the two never disagree. Run at build time.
//
//   make_man_page OUT.1 VERSION DATE

#include <cstdio>
#include <fstream>
#include <string>

#include "app/cli/Usage.h"

namespace {

// Text safe for roff: backslashes and hyphens escaped, no line starting with a dot.
std::string roff(const std::string& text) {
  // Each character is translated once, in a single pass, so the backslash added before a hyphen is
  // not escaped again: "a-b\c" becomes "a\-b\ec".
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // A dot or an apostrophe at the start of a line would make roff read it as a request. The
  // zero-width \& in front prevents that and prints nothing.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_man_page OUT.1 VERSION DATE\n");
    return 2;
  }
  std::ofstream man(argv[1]);
  // The title line takes the date before the version, the reverse of the order on the command
  // line.
  man << ".TH WRENFOLD\\-MARKDOWN 1 \"" << argv[3] << "\" \"Wrenfold Markdown " << argv[2]
      << "\" \"User Commands\"\n"
      << ".SH NAME\nwrenfold\\-markdown \\- a reader for Markdown documents\n"
      << ".SH SYNOPSIS\n";
  bool first = true;
  for (const char* form : wren::commandForms()) {
    // Without a break between them, roff would run the forms together into one paragraph.
    if (!first) man << ".br\n";
    man << ".B wrenfold\\-markdown\n" << roff(form) << "\n";
    first = false;
  }
  man << ".SH DESCRIPTION\n"
      << "Wrenfold Markdown shows Markdown files (CommonMark with tables, task lists, strikethrough, autolinks "
         "and footnotes) as finished pages, and follows them as they change on disk. It reads; it never "
         "edits. From a window it prints and exports PDF, Word and Rich Text files.\n"
      << ".PP\n" << roff(wren::commandSummary()) << "\n"
      << ".SH OPTIONS\n";
  for (const wren::CommandOption& option : wren::commandOptions()) {
    // .TP takes the next line as the tag and what follows as its indented text, so the synopsis
    // has to come first.
    man << ".TP\n.B " << roff(option.synopsis) << "\n" << roff(option.description) << "\n";
  }
  // Unlike the options, this text is written by hand and has to be changed along with the exit
  // codes it describes.
  man << ".SH EXIT STATUS\n"
      << "0 on success; 1 when a file cannot be written or a part of the program cannot be loaded; 2 when the "
         "command line is wrong (an unknown option prints the usage), an input cannot be read (for the reader: "
         "none of the files it was given), or --to pdf finds no display. The self-test exits with 1 when a "
         "case fails.\n"
      << ".SH FILES\n.TP\n.I $XDG_CONFIG_HOME/wrenfold\\-markdown/settings.ini\n"
      << "The text zoom, the window size and the toolbar's items.\n"
      << ".SH SEE ALSO\n.BR cmark (1)\n";
  // A failed open leaves the stream in a failed state in which later writes do nothing, so it is
  // enough to test for it here.
  return man ? 0 : 1;
}
