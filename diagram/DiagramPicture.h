#pragma once
// A drawn diagram as a PNG picture, for the exports that cannot take SVG (Rich Text) or
// read it only in recent versions (Word): rasterised with librsvg at print resolution,
// with that resolution recorded in the file so that it keeps the diagram's size.

#include <optional>
#include <string>

#include "diagram/Diagram.h"

namespace wren {

// Dots per inch of the pictures; the diagram's CSS pixels are 96 to the inch.
inline constexpr double kDiagramPictureDpi = 300;

// Nothing when the diagram is not drawn or librsvg cannot read it. Very large diagrams get
// a lower resolution, so that no picture has more than about 40 million pixels.
std::optional<std::string> diagramPng(const Diagram& diagram, double dpi = kDiagramPictureDpi);

}  // namespace wren
