#pragma once
// Reads back the archives ZipWriter makes, from their local headers alone.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wren {

// Entry name to uncompressed bytes; nothing when no entry could be read or when any entry
// is damaged (a deflated entry of the wrong length, a header running past the end).
std::optional<std::map<std::string, std::string>> readZipEntries(std::string_view bytes);

}  // namespace wren
