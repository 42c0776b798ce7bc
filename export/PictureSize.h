#pragma once
// The pixel size a picture declares, read from its header before anything decodes it, and
// the budget every decoder of the reader keeps to. Decoders allocate by the declared size
// first, so a file of a hundred bytes can ask for gigabytes; pictures above the budget are
// refused. No toolkit: the page's scheme and the exports share it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wren {

// 64 million pixels (8000 x 8000): a bitmap of 256 MB at four bytes a pixel, more than
// photographs from nearly any camera.
inline constexpr std::uint64_t kPixelBudget = 64'000'000;

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t pixels() const { return static_cast<std::uint64_t>(width) * height; }
  bool operator==(const PixelSize&) const = default;
};

// The size the picture's header declares, for PNG, GIF, JPEG, BMP, ICO, WebP, AVIF, XPM and
// XBM; for GIF and ICO the largest of the canvas, frames and entries. Nothing for other
// bytes, or when the header is cut short before the size. Works on a prefix of the file.
std::optional<PixelSize> declaredPixelSize(std::string_view bytes);

// True for XPM and XBM text, whose gdk-pixbuf decoders allocate the whole bitmap before
// they report its size: such bytes must pass declaredPixelSize before they are decoded.
bool isTextBitmap(std::string_view bytes);

// True for a BMP, ICO or CUR file whose headers place data past the end of the bytes (or of
// an icon's entry) or name a palette of more than 256 colours: gdk-pixbuf's decoders of
// these grow a buffer to what is named before they report any size, so a hundred bytes can
// ask for gigabytes. Such a file cannot be whole anyway.
bool pointsPastEnd(std::string_view bytes);

inline bool withinPixelBudget(PixelSize size) { return size.pixels() <= kPixelBudget; }

}  // namespace wren
