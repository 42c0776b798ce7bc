#pragma once
// Where the application's resources (the welcome document, its picture, the icon) are.

#include <optional>
#include <string>

namespace wren {

// $WREN_RESOURCE_DIR when set; else the installed share folder next to the program's
// prefix; else the source tree's resources/ when running from the build tree.
std::optional<std::string> findResourceFolder();

}  // namespace wren
