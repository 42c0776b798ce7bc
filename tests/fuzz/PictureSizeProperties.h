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

struct DecoderView {
  std::optional<PixelSize> size;
  std::string format;
};

inline void stopAtSize(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  if (width >= 0 && height >= 0) {
    static_cast<DecoderView*>(data)->size =
        PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  }
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The format gdk-pixbuf takes the bytes for and the size its decoder reports before it
// allocates; it is stopped right there.
inline DecoderView decoderView(std::string_view bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  DecoderView view;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(stopAtSize), &view);
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  if (GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader)) {
    gchar* name = gdk_pixbuf_format_get_name(format);
    view.format = name != nullptr ? name : "";
    g_free(name);
  }
  g_object_unref(loader);
  return view;
}

// The gdk-pixbuf format whose header the header reader reads in these bytes, by the same
// signatures; empty for others. Some signatures are weak (an icon can also read as Targa),
// and sizes are compared only where both read the same format.
inline std::string readerFormat(std::string_view b) {
  const auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
  if (starts("\x89PNG\r\n\x1a\n")) return "png";
  if (starts("GIF87a") || starts("GIF89a")) return "gif";
  if (starts("\xFF\xD8")) return "jpeg";
  if (starts("BM")) return "bmp";
  if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4))) return "ico";
  if (starts("/* XPM */")) return "xpm";
  if (isTextBitmap(b)) return "xbm";
  return {};
}

inline constexpr std::uint64_t kQuickPixels = 1'000'000;

// Nothing when the properties hold, else what is wrong.
inline std::optional<std::string> pictureSizeProblem(std::string_view bytes) {
  const std::optional<PixelSize> declared = declaredPixelSize(bytes);
  // XPM and XBM decoders allocate before they report, BMP and icon decoders buffer up to
  // what their headers name: such bytes go to no decoder.
  if ((declared ? !withinPixelBudget(*declared) : isTextBitmap(bytes)) || pointsPastEnd(bytes)) {
    if (decodeImage(bytes)) return std::string("a picture refused by its header was decoded");
    return std::nullopt;
  }
  const DecoderView seen = decoderView(bytes);
  if (declared && seen.size && seen.format == readerFormat(bytes) &&
      (seen.size->width > declared->width || seen.size->height > declared->height))
    return "the " + seen.format + " decoder reads " + std::to_string(seen.size->width) + " x " +
           std::to_string(seen.size->height) + " where the header reader says " + std::to_string(declared->width) +
           " x " + std::to_string(declared->height);
  // Decoding is checked where it is quick; larger pictures within the budget would only be
  // slow, and the refusal of those above it needs no decoding.
  const bool overBudget = seen.size && !withinPixelBudget(*seen.size);
  if (!overBudget && declared && declared->pixels() > kQuickPixels) return std::nullopt;
  if (const auto image = decodeImage(bytes)) {
    if (overBudget) return "a picture of " + std::to_string(seen.size->width) + " x " +
                           std::to_string(seen.size->height) + " was decoded";
    if (image->pixelWidth * image->pixelHeight > static_cast<double>(kPixelBudget))
      return "a decoded picture of " + std::to_string(image->pixelWidth) + " x " + std::to_string(image->pixelHeight);
  }
  return std::nullopt;
}

}  // namespace wren::fuzz
