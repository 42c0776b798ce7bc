#pragma once
// What the page shows in place of a local picture too large to decode: a small picture
// that says why. The web process would otherwise decode it at full size, gigabytes for a
// file of a few kilobytes.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

inline constexpr const char* kPlaceholderContentType = "image/svg+xml";

// An SVG placeholder for a picture whose header declares more pixels than the budget
// (export/PictureSize.h); nothing for any other bytes, which are served as they are.
std::optional<std::string> oversizedPicturePlaceholder(std::string_view bytes);

}  // namespace wren
