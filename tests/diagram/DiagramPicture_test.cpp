// Drawn diagrams as PNG pictures for the exports: the size the diagram has on paper, the
// resolution recorded in the file, a bound on very large ones.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "diagram/DiagramPicture.h"

namespace wren {
namespace {

std::uint32_t bigEndian(const std::string& png, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<unsigned char>(png[at + k]);
  return value;
}

Diagram drawn(double width, double height) {
  Diagram d;
  d.outcome = Diagram::Outcome::drawn;
  d.width = width;
  d.height = height;
  d.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
          std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
          "\"><rect x=\"10\" y=\"10\" width=\"50\" height=\"20\" fill=\"#f00\"/></svg>";
  return d;
}

TEST(DiagramPicture, KeepsTheSizeOnPaper) {
  struct Case {
    double width, height;
    bool capped;  // resolution lowered for its size
  };
  for (const Case c : {Case{200, 100, false}, Case{96, 960, false}, Case{20000, 20000, true}}) {
    const std::optional<std::string> png = diagramPng(drawn(c.width, c.height));
    ASSERT_TRUE(png.has_value()) << c.width;
    ASSERT_EQ(png->substr(1, 3), "PNG");
    const double pixelsWide = bigEndian(*png, 16);
    const double pixelsHigh = bigEndian(*png, 20);
    EXPECT_LE(pixelsWide * pixelsHigh, 41e6) << c.width;
    if (!c.capped) {
      EXPECT_EQ(pixelsWide, std::ceil(c.width * 300 / 96)) << c.width;
    }
    // pHYs right after the header: pixels per metre, which gives the diagram's own size.
    ASSERT_EQ(png->substr(37, 4), "pHYs");
    const double dotsPerInch = bigEndian(*png, 41) * 0.0254;
    EXPECT_NEAR(pixelsWide / dotsPerInch * 96, c.width, c.width * 0.01) << c.width;
  }
}

TEST(DiagramPicture, NothingForWhatIsNotDrawn) {
  Diagram failed;
  failed.outcome = Diagram::Outcome::syntaxError;
  EXPECT_FALSE(diagramPng(failed).has_value());
  Diagram broken = drawn(100, 100);
  broken.svg = "<svg";
  EXPECT_FALSE(diagramPng(broken).has_value());
}

// The picture's pixels, as cairo reads the PNG back.
struct Pixels {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, cairo_surface_destroy};

  explicit Pixels(const std::string& png) {
    std::string_view rest = png;
    surface.reset(cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* left = static_cast<std::string_view*>(closure);
          if (left->size() < length) return CAIRO_STATUS_READ_ERROR;
          left->copy(reinterpret_cast<char*>(data), length);
          left->remove_prefix(length);
          return CAIRO_STATUS_SUCCESS;
        },
        &rest));
  }
  int width() const { return cairo_image_surface_get_width(surface.get()); }
  int height() const { return cairo_image_surface_get_height(surface.get()); }
  std::uint32_t at(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // The columns from the first to the last with anything but white in them.
  int inkWidth() const {
    int first = width();
    int last = -1;
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) {
        if (at(x, y) == 0xFFFFFF) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return last - first + 1;
  }
};

Diagram drawnSvg(std::string body) {
  Diagram d;
  d.outcome = Diagram::Outcome::drawn;
  d.width = 300;
  d.height = 100;
  d.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"100\" viewBox=\"0 0 300 100\">" +
          std::move(body) + "</svg>";
  return d;
}

// Mermaid's boxes refer to a drop shadow filter; without it they would be left out.
TEST(DiagramPicture, DrawsShapesWithADropShadow) {
  const std::optional<std::string> png = diagramPng(drawnSvg(
      "<defs><filter id=\"s\" height=\"130%\" width=\"130%\"><feDropShadow dx=\"4\" dy=\"4\" "
      "stdDeviation=\"0\" flood-opacity=\"0.5\" flood-color=\"#000000\"/></filter></defs>"
      "<rect x=\"10\" y=\"10\" width=\"100\" height=\"50\" fill=\"#ff0000\" filter=\"url(#s)\"/>"),
      96);
  ASSERT_TRUE(png.has_value());
  const Pixels pixels(*png);
  ASSERT_EQ(pixels.width(), 300);
  EXPECT_EQ(pixels.at(50, 30), 0xFF0000u) << "the box itself";
  EXPECT_NE(pixels.at(112, 62), 0xFFFFFFu) << "its shadow, below and to the right";
}

// A label in runs, the space at the start of the second ("+String" " name"), keeps it.
TEST(DiagramPicture, KeepsTheSpaceBetweenRunsOfText) {
  const auto label = [](std::string_view second) {
    const std::optional<std::string> png = diagramPng(
        drawnSvg("<text x=\"10\" y=\"50\" font-size=\"20\"><tspan>ii</tspan><tspan>" + std::string(second) +
                 "</tspan></text>"),
        96);
    EXPECT_TRUE(png.has_value());
    return png ? Pixels(*png).inkWidth() : 0;
  };
  EXPECT_GT(label(" ii"), label("ii") + 2);
}

}  // namespace
}  // namespace wren
