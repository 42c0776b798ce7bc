#pragma once
// MIME types of the files the preview page asks for, by file-name extension.

#include <string>
#include <string_view>

namespace wren {

// The type for the path's extension (case-insensitive); "application/octet-stream" if unknown.
std::string mimeTypeForPath(std::string_view path);

}  // namespace wren
