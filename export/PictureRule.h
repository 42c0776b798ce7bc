#pragma once
// Which local files an export may read as pictures. The reader allows only the files of the
// document's project (app/core/LocalFileRules.h); an empty rule allows any file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wren {

using LocalPictureRule = std::function<bool(const std::string& path)>;

// A picture that stands for a fenced block (a drawn diagram): its source, a data: URL, and
// its alternative text. Nothing keeps the block as code. Called from any thread.
struct FencePicture {
  std::string source;
  std::string alt;
};
using FencePictureRule = std::function<std::optional<FencePicture>(std::string_view language, std::string_view code)>;

inline bool pictureAllowed(const LocalPictureRule& rule, const std::string& path) { return !rule || rule(path); }

}  // namespace wren
