#pragma once
// Picture type, pixel size and resolution, and conversion of formats Word cannot show to
// PNG, on top of gdk-pixbuf.

#include <optional>
#include <string>
#include <string_view>

namespace wren {

struct LoadedImage {
  std::string data;           // PNG, JPEG or GIF bytes to store in the package
  std::string fileExtension;  // "png", "jpeg" or "gif"
  double pixelWidth = 0;
  double pixelHeight = 0;
  double dpi = 72;
};

// PNG, JPEG and GIF come back unchanged; anything else gdk-pixbuf can decode is converted
// to PNG at twice its point size with a resolution of 144. Nothing for undecodable bytes,
// and nothing for pictures above the pixel budget (PictureSize.h), which are never decoded.
std::optional<LoadedImage> decodeImage(std::string_view bytes);

// Horizontal resolution stored in a PNG pHYs chunk (metres) or a JPEG JFIF header, in dots
// per inch; nothing when the file does not say.
std::optional<double> storedResolution(std::string_view bytes);

}  // namespace wren
