#pragma once
// `wrenfold-markdown --to docx [FILE|-] -o OUT.docx`: the same Word file the window's
// export writes, written atomically.

#include <iosfwd>
#include <string>
#include <string_view>

namespace wren {

// Converts `input` (a path, or "-" for standard input) to a Word document at `output`.
// Returns the exit status: 0 on success; on failure prints a message to `err`, returns
// non-zero and leaves no partial file behind.
int runDocxCommand(const std::string& input, const std::string& output, std::ostream& err);

// Replaces the file at `path` as a whole: writes a temporary file in the same folder,
// flushes it to disk and renames it into place. On failure returns false with a reason in
// `error` and removes the temporary file.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace wren
