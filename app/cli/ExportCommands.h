#pragma once
// `wrenfold-markdown --to docx|rtf [FILE|-] -o OUT`: the same Word and Rich Text files the
// window's exports write, written atomically.

#include <iosfwd>
#include <string>

namespace wren {

// Converts `input` (a path, or "-" for standard input) to a Word document at `output`.
// Returns the exit status: 0 on success; on failure prints a message to `err`, returns
// non-zero and leaves no partial file behind.
int runDocxCommand(const std::string& input, const std::string& output, std::ostream& err);

// The same for a Rich Text file.
int runRtfCommand(const std::string& input, const std::string& output, std::ostream& err);

}  // namespace wren
