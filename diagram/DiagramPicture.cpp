/*
 * Renders a drawn diagram to a PNG in memory. The diagram's size and the wanted resolution give
 * the pixel size, librsvg draws the adapted SVG onto a white cairo surface of that size, and cairo
 * encodes it into a string. A resolution chunk is then put into the finished file, worked out from
 * the final width, so that a picture scaled down to the pixel limit still keeps its size on paper.
 */
#include "diagram/DiagramPicture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <cmath>
#include <memory>

#include "diagram/SvgForLibrsvg.h"

namespace wren {

namespace {

// A bound on width times height. At four bytes a pixel, a surface of this size takes about 160 MB.
constexpr double kMaxPixels = 40e6;

void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The PNG with a pHYs chunk after its header: its resolution, which readers use for its size.
std::string withResolution(std::string png, double dpi) {
  // 33 bytes in all. The type "IHDR" is at offset 12, behind the 8 bytes of signature and the 4 of
  // the chunk's length.
  constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR
  if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0) return png;
  // An inch is 0.0254 metres, so 300 dpi becomes 11811 pixels per metre.
  const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  std::string chunk;
  // The length counts the data alone: two 4-byte numbers and the unit byte. The checksum further
  // down covers the type as well, so the body starts with it.
  appendBigEndian(chunk, 9);
  std::string body = "pHYs";
  appendBigEndian(body, perMetre);
  appendBigEndian(body, perMetre);
  body += '\x01';  // per metre
  chunk += body;
  appendBigEndian(chunk, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  png.insert(kAfterHeader, chunk);
  return png;
}

struct HandleDeleter {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

std::optional<std::string> diagramPng(const Diagram& diagram, double dpi) {
  // Written as negations so that a size that is NaN is refused too.
  if (diagram.outcome != Diagram::Outcome::drawn || !(diagram.width > 0) || !(diagram.height > 0)) return std::nullopt;
  double scale = dpi / 96.0;
  const double pixels = diagram.width * diagram.height * scale * scale;
  // The area grows with the square of the scale, hence the root. 4000 x 2000 at 300 dpi starts at
  // scale 3.125 and 78.1 million pixels, and drops to about 2.236, giving 8945 x 4473. Rounding up
  // can pass the limit by a little.
  if (pixels > kMaxPixels) scale *= std::sqrt(kMaxPixels / pixels);
  const int width = std::max(1, static_cast<int>(std::ceil(diagram.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(diagram.height * scale)));
  const std::string svg = svgForLibrsvg(diagram.svg);
  std::unique_ptr<RsvgHandle, HandleDeleter> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr));
  if (!handle) return std::nullopt;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  {
    // Kept in a block of its own so that the context is gone before the surface is encoded.
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    // White behind: the picture is for paper, and some readers show transparency as black.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, nullptr)) return std::nullopt;
  }
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  if (status != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // The resolution that keeps the diagram its size: 96 of its pixels to the inch.
  return withResolution(std::move(png), 96.0 * width / diagram.width);
}

}  // namespace wren
