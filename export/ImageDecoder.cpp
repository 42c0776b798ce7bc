/*
 * Turns the bytes of a picture into data that can be embedded in the document, with its pixel size
 * and resolution. decodeImage first checks what the header declares, then runs the whole input
 * through a gdk-pixbuf loader, whose size callback reports back through a SizeSeen on the caller's
 * stack. PNG, JPEG and GIF files are passed on byte for byte once they have decoded completely;
 * other formats are redrawn as PNG. The resolution comes from the decoder if it offers one,
 * otherwise from the file's own header. An empty result means the picture cannot be used.
 */
#include "export/ImageDecoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "export/PictureSize.h"

namespace wren {

namespace {

// The caller must make sure that four bytes exist at `at`. Going through unsigned char keeps bytes
// from 0x80 up from being sign-extended.
std::uint32_t be32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<unsigned char>(b[at + 3]);
}

std::uint32_t be16(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1]);
}

std::optional<double> pngResolution(std::string_view b) {
  // Skips the eight-byte signature, which storedResolution has already matched.
  std::size_t pos = 8;
  while (pos + 12 <= b.size()) {
    const std::uint32_t length = be32(b, pos);
    const std::string_view type = b.substr(pos + 4, 4);
    // The data starts at pos + 8: two four-byte densities, then the unit at pos + 16, nine bytes
    // in all.
    if (type == "pHYs" && length >= 9 && pos + 8 + 9 <= b.size()) {
      if (static_cast<unsigned char>(b[pos + 16]) != 1) return std::nullopt;  // unit unknown
      // Converts pixels per metre to pixels per inch; 2835 gives 72.009, rounded to 72. Only the
      // horizontal density is read.
      return std::round(be32(b, pos + 8) * 0.0254);
    }
    // pHYs has to come before the image data, so there is no point in searching beyond IDAT.
    if (type == "IDAT" || type == "IEND" || length > b.size()) return std::nullopt;
    // The 12 covers length, type and checksum, which the chunk's length field leaves out.
    pos += 12 + static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

std::optional<double> jpegResolution(std::string_view b) {
  std::size_t pos = 2;
  while (pos + 4 <= b.size() && static_cast<unsigned char>(b[pos]) == 0xFF) {
    const auto marker = static_cast<unsigned char>(b[pos + 1]);
    const std::uint32_t length = be16(b, pos + 2);
    // The explicit length of 5 keeps the final NUL in the comparison. A length of at least 14
    // makes the unit at pos + 11 and the density at pos + 12 part of the segment.
    if (marker == 0xE0 && length >= 14 && pos + 2 + length <= b.size() && b.substr(pos + 4, 5) == std::string_view("JFIF\0", 5)) {
      const auto units = static_cast<unsigned char>(b[pos + 11]);
      const double x = be16(b, pos + 12);
      if (units == 1) return x;
      // Unit 2 is dots per centimetre: 118 gives 299.72, rounded to 300. Other units besides 1
      // give no resolution.
      if (units == 2) return std::round(x * 2.54);
      return std::nullopt;
    }
    if (marker == 0xDA || length < 2) break;  // image data starts
    // The segment length includes its own two bytes but not the two of the marker.
    pos += 2 + length;
  }
  return std::nullopt;
}

struct LoaderDeleter {
  void operator()(GdkPixbufLoader* l) const { g_object_unref(l); }
};
struct ObjectDeleter {
  void operator()(gpointer o) const { g_object_unref(o); }
};

struct SizeSeen {
  int width = 0;
  int height = 0;
  bool refused = false;
};

// The decoder's own reading of the size, before it allocates: above the budget, a size of
// zero stops it.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* seen = static_cast<SizeSeen*>(data);
  seen->width = width;
  seen->height = height;
  // Negative values are tested first, because the casts would turn them into huge unsigned ones.
  if (width < 0 || height < 0 ||
      !withinPixelBudget({static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})) {
    seen->refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

// Always returns a value from 72 to 600, so convertToPNG never divides by zero. A stored 300 is
// kept, while 1200 or a missing value becomes 72.
double usableResolution(std::optional<double> dpi) {
  if (!dpi || !std::isfinite(*dpi) || *dpi < 72 || *dpi > 600) return 72;
  return *dpi;
}

std::optional<double> optionResolution(GdkPixbuf* pixbuf) {
  if (!pixbuf) return std::nullopt;
  // The string belongs to the pixbuf and must not be freed.
  const char* value = gdk_pixbuf_get_option(pixbuf, "x-dpi");
  if (!value) return std::nullopt;
  char* end = nullptr;
  const double dpi = std::strtod(value, &end);
  // No number was read; the empty result lets decodeImage fall back to the file's header.
  if (end == value) return std::nullopt;
  return dpi;
}

std::optional<LoadedImage> convertToPNG(GdkPixbuf* pixbuf, double dpi) {
  if (!pixbuf) return std::nullopt;
  // The size in points, 72 to the inch. The picture is redrawn at two pixels per point, hence the
  // fixed 144 dpi below: 600 x 300 pixels at 300 dpi are 144 x 72 points and become 288 x 144
  // pixels, still 2 x 1 inches.
  const double w = gdk_pixbuf_get_width(pixbuf) * 72.0 / dpi;
  const double h = gdk_pixbuf_get_height(pixbuf) * 72.0 / dpi;
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  const double pw = std::round(w * 2), ph = std::round(h * 2);
  // The budget is tested again because redrawing can enlarge: at 72 dpi the pixel count grows
  // fourfold.
  if (pw < 1 || ph < 1 || pw * ph > static_cast<double>(kPixelBudget)) return std::nullopt;
  std::unique_ptr<GdkPixbuf, ObjectDeleter> rgba(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  if (!rgba) return std::nullopt;
  std::unique_ptr<GdkPixbuf, ObjectDeleter> scaled(
      gdk_pixbuf_scale_simple(rgba.get(), static_cast<int>(pw), static_cast<int>(ph), GDK_INTERP_BILINEAR));
  if (!scaled) return std::nullopt;
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(scaled.get(), &buffer, &size, "png", nullptr, nullptr)) return std::nullopt;
  LoadedImage image;
  // Copies the data, since the buffer belongs to GLib and is freed next.
  image.data.assign(buffer, size);
  g_free(buffer);
  image.fileExtension = "png";
  image.pixelWidth = pw;
  image.pixelHeight = ph;
  image.dpi = 144;
  return image;
}

}  // namespace

std::optional<double> storedResolution(std::string_view bytes) {
  if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") return pngResolution(bytes);
  if (bytes.size() >= 4 && bytes.substr(0, 2) == "\xFF\xD8") return jpegResolution(bytes);
  return std::nullopt;
}

std::optional<LoadedImage> decodeImage(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  // Decoders allocate by the size the header declares: what is above the budget is refused
  // before any decoding. XPM and XBM decoders allocate before they report the size, so
  // those must declare one here, and BMP and icon decoders buffer up to the data their
  // header names, so that must lie within the bytes.
  const std::optional<PixelSize> declared = declaredPixelSize(bytes);
  if (declared ? !withinPixelBudget(*declared) : isTextBitmap(bytes)) return std::nullopt;
  if (pointsPastEnd(bytes)) return std::nullopt;
  std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new());
  SizeSeen seen;
  // The handler writes through this pointer during the write and close calls, so `seen` must
  // outlive both.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &seen);
  GError* error = nullptr;
  bool complete = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                          &error) != FALSE;
  g_clear_error(&error);
  // The loader is closed even after a failed write, as gdk-pixbuf requires before the last
  // reference is dropped. Closing can also report that the data ended too early, so both results
  // count. The error is cleared in between because GLib expects it to be null on entry.
  complete = (gdk_pixbuf_loader_close(loader.get(), &error) != FALSE) && complete;
  g_clear_error(&error);

  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get());
  if (!format) return std::nullopt;
  gchar* rawName = gdk_pixbuf_format_get_name(format);
  const std::string name = rawName ? rawName : "";
  g_free(rawName);
  // Borrowed from the loader, so it is valid only while `loader` lives and is not released here.
  GdkPixbuf* pixbuf = complete ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;

  std::optional<double> dpi = optionResolution(pixbuf);
  if (!dpi) dpi = storedResolution(bytes);
  const double resolution = usableResolution(dpi);

  // Pictures the decoder cannot finish would show as broken in the word processor.
  if (!complete || seen.refused) return std::nullopt;
  const bool embeddable = name == "png" || name == "jpeg" || name == "gif";
  // The size comes from the callback and the original bytes are kept, so nothing is lost by
  // encoding again.
  if (embeddable && seen.width > 0 && seen.height > 0) {
    LoadedImage image;
    image.data = std::string(bytes);
    image.fileExtension = name;
    image.pixelWidth = seen.width;
    image.pixelHeight = seen.height;
    image.dpi = resolution;
    return image;
  }
  return convertToPNG(pixbuf, resolution);
}

}  // namespace wren
