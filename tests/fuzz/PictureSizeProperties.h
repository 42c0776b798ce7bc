#pragma once
// What the picture size fuzz target checks, shared with the unit test that replays its
// saved inputs: the header reader never says less than gdk-pixbuf's decoders go on to
// allocate, and nothing the export decoder returns is above the pixel budget.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>
#include <string>
#include <string_view>

#include "export/ImageDecoder.h"
#include "export/PictureSize.h"

namespace wren::fuzz {

inline void stopAtSize(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  if (width >= 0 && height >= 0)
    *static_cast<std::optional<PixelSize>*>(data) =
        PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The size gdk-pixbuf's decoder reports before it allocates; it is stopped right there.
inline std::optional<PixelSize> decoderSize(std::string_view bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  std::optional<PixelSize> seen;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(stopAtSize), &seen);
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return seen;
}

inline constexpr std::uint64_t kQuickPixels = 1'000'000;

// Nothing when the properties hold, else what is wrong.
inline std::optional<std::string> pictureSizeProblem(std::string_view bytes) {
  const std::optional<PixelSize> declared = declaredPixelSize(bytes);
  // XPM and XBM decoders allocate before they report: only sizes within the budget go in.
  const bool safeToDecode = declared ? withinPixelBudget(*declared) : !isTextBitmap(bytes);
  if (declared && safeToDecode) {
    if (const auto seen = decoderSize(bytes); seen && (seen->width > declared->width || seen->height > declared->height))
      return "the decoder reads " + std::to_string(seen->width) + " x " + std::to_string(seen->height) +
             " where the header reader says " + std::to_string(declared->width) + " x " +
             std::to_string(declared->height);
  }
  // Decoding is checked where it is quick; larger pictures within the budget would only be
  // slow, and the refusal of those above it needs no decoding.
  const bool quick = !declared || declared->pixels() <= kQuickPixels || !withinPixelBudget(*declared);
  if (const auto image = quick ? decodeImage(bytes) : std::nullopt) {
    if (image->pixelWidth * image->pixelHeight > static_cast<double>(kPixelBudget))
      return "a decoded picture of " + std::to_string(image->pixelWidth) + " x " + std::to_string(image->pixelHeight);
  }
  return std::nullopt;
}

}  // namespace wren::fuzz
