// Drawn diagrams as PNG pictures for the exports: the size the diagram has on paper, the
// resolution recorded in the file, a bound on very large ones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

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

}  // namespace
}  // namespace wren
