#pragma once
// What the page shows in place of a local picture too large to decode: a small picture
// that says why. The web process would otherwise decode it at full size, gigabytes for a
// file of a few kilobytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wren {

inline constexpr const char* kPlaceholderContentType = "image/svg+xml";

// An SVG placeholder for a picture whose header declares more pixels than the budget
// (export/PictureSize.h); nothing for any other bytes, which are served as they are.
std::optional<std::string> oversizedPicturePlaceholder(std::string_view bytes);
// The same for an open file of `size` bytes, from its first megabyte (read with pread, so
// the descriptor's offset stays where it was).
std::optional<std::string> oversizedPicturePlaceholder(int fd, std::uint64_t size);

}  // namespace wren
