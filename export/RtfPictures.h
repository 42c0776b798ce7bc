#pragma once
// Pictures in the Rich Text export: their bytes from file: and data: URLs, PNG or JPEG
// (other formats converted to PNG), written as \pict groups.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "export/ImageDecoder.h"
#include "export/PictureRule.h"

namespace wren::rtf {

// Files larger than this are not pictures anyone embeds.
constexpr std::size_t kMaxPictureFile = 64u * 1024 * 1024;

// The bytes of a local picture: a regular file of at most kMaxPictureFile bytes, opened so
// that a pipe or device can neither block nor feed us without end. Nothing otherwise.
std::optional<std::string> readPictureFile(const std::string& path);

// The bytes a file: or base64 data: URL holds; nothing for any other source (remote
// pictures are not fetched) or a file the rule does not allow.
std::optional<std::string> pictureBytes(std::string_view source, const LocalPictureRule& mayEmbedFile = {});

// PNG or JPEG bytes with their pixel size and resolution; GIF and the formats gdk-pixbuf
// reads are converted to PNG. Nothing for bytes that do not decode.
std::optional<LoadedImage> embeddablePicture(std::string_view bytes);

// The \pict group of a picture, scaled down to at most `maxWidth` twips wide.
std::string pictureGroup(const LoadedImage& picture, int maxWidth);

// Decoded pictures by source, so that a picture shown many times is read once.
class PictureCache {
 public:
  explicit PictureCache(LocalPictureRule mayEmbedFile = {}) : mayEmbedFile_(std::move(mayEmbedFile)) {}
  const LoadedImage* find(const std::string& source);

 private:
  LocalPictureRule mayEmbedFile_;
  std::map<std::string, std::optional<LoadedImage>, std::less<>> pictures_;
};

}  // namespace wren::rtf
