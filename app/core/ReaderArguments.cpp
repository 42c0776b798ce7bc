/*
 * Sorts the arguments in one pass into files, switches whose values are skipped, and errors that
 * end the pass.
 */
#include "app/core/ReaderArguments.h"

namespace wren {

namespace {

bool takesValue(const std::string& arg) {
  return arg == "--ui-self-test" || arg == "--smoke-marker" || arg == "--snapshots";
}

}  // namespace

std::optional<std::vector<std::string>> readerFiles(const std::vector<std::string>& args, std::string& problem) {
  std::vector<std::string> files;
  bool filesOnly = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The empty check comes before front(), which needs a character; an empty argument counts as a
    // file.
    if (filesOnly || arg.empty() || arg.front() != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      filesOnly = true;
    } else if (takesValue(arg)) {
      if (i + 1 >= args.size()) {
        problem = arg + " needs a value";
        return std::nullopt;
      }
      // Steps over the value unread, so one starting with "-" is not taken for an option.
      ++i;
    } else {
      // "-" too: the reader opens files, not standard input (--to html - reads it).
      problem = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  return files;
}

}  // namespace wren
