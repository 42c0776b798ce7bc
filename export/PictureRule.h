#pragma once
// Which local files an export may read as pictures. The reader allows only the files of the
// document's project (app/core/LocalFileRules.h); an empty rule allows any file.

#include <functional>
#include <string>

namespace wren {

using LocalPictureRule = std::function<bool(const std::string& path)>;

inline bool pictureAllowed(const LocalPictureRule& rule, const std::string& path) { return !rule || rule(path); }

}  // namespace wren
