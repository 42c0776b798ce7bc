/*
 * Looks up a MIME type from the last extension in a path's final component. The file itself is
 * never opened, so the answer rests on the name alone.
 */
#include "app/core/MimeTypes.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace wren {

std::string mimeTypeForPath(std::string_view path) {
  static const std::unordered_map<std::string, std::string> kTypes = {
      {"png", "image/png"},         {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},         {"webp", "image/webp"},      {"svg", "image/svg+xml"},
      {"bmp", "image/bmp"},         {"ico", "image/vnd.microsoft.icon"},
      {"tif", "image/tiff"},        {"tiff", "image/tiff"},      {"avif", "image/avif"},
      {"heic", "image/heic"},       {"pdf", "application/pdf"},  {"css", "text/css"},
      {"html", "text/html"},        {"htm", "text/html"},        {"txt", "text/plain"},
      {"md", "text/markdown"},      {"json", "application/json"},
      {"mp4", "video/mp4"},         {"webm", "video/webm"},      {"mov", "video/quicktime"},
      {"mp3", "audio/mpeg"},        {"ogg", "audio/ogg"},        {"wav", "audio/wav"},
      {"m4a", "audio/mp4"},         {"woff", "font/woff"},       {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"otf", "font/otf"},
  };
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
  // name. Cutting at the slash first keeps a dot in a folder name, as in "a.b/readme", from
  // counting.
  std::string_view name = path.substr(path.rfind('/') + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "x.tar.gz" looks up "gz", which the table lacks, and so gets the default below.
    if (auto found = kTypes.find(extension); found != kTypes.end()) return found->second;
  }
  return "application/octet-stream";
}

}  // namespace wren
