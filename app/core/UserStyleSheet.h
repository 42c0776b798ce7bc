#pragma once
// The reader's own style sheet for its pages (style.css in the user's config folder): read,
// checked and cleaned so it reaches nothing the page could not. A sheet that cannot be read
// whole (not UTF-8, too large, a brace, comment or string left open) is refused with the
// reason; one that reads has its @import rules and its url()s that leave the document's
// folder (another scheme, an absolute path, a step up) taken out.

#include <cstddef>
#include <string>
#include <string_view>

namespace wren {

struct UserStyleSheet {
  bool applied = false;
  std::string css;      // the cleaned sheet, when applied
  std::string problem;  // why it was refused, when not
};

inline constexpr std::size_t kUserStyleSheetLimit = 1024 * 1024;

// The checks and the cleaning of a sheet's bytes.
UserStyleSheet checkUserStyleSheet(std::string_view bytes);

// Whether url(target) may stay: data: or a path relative to the document's folder that
// does not leave it.
bool userStyleURLAllowed(std::string_view target);

// The sheet's path: style.css beside the settings file.
std::string userStyleSheetPath();
std::string userStyleSheetFolder();

// Reads the sheet at `path`: a missing file is an empty sheet, applied.
UserStyleSheet readUserStyleSheet(const std::string& path);

}  // namespace wren
