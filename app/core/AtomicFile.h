#pragma once
// Replacing a file as a whole: what is written goes to a temporary file in the same folder,
// reaches the disk, and is renamed into place. Readers see the old file or the new one,
// never a part; a failure leaves the destination as it was.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

// Writes `bytes` to `path` that way. On failure returns false with a reason in `error` and
// removes the temporary file.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// For writers that need a file name (a printer): an empty temporary file beside `path`,
// with the same extension, made with the user's default permissions; nothing, with a
// reason, when the folder cannot take it.
std::optional<std::string> makeTemporaryBeside(const std::string& path, std::string& error);

// Flushes the finished temporary file and renames it over `path`; on failure removes it.
bool replaceWithTemporary(const std::string& temporary, const std::string& path, std::string& error);

}  // namespace wren
