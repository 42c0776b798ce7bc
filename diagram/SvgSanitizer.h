#pragma once
// A drawn diagram's SVG made safe to put into a page: parsed with libxml2 (no entities
// expanded, no DTD or network), written again from an allow-list of SVG elements and
// attributes. Nothing runs or loads: no script, event attributes, foreignObject, animation
// or image; href only to the diagram's own elements ("#id"); style sheets and style
// attributes cleaned (CssCleaner.h). Every id gets the diagram's prefix, and references
// follow, so a diagram can neither take a heading's id nor style or reach the page around
// it. The result is XML that the HTML parser reads the same.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wren {

struct SanitizedSvg {
  std::string svg;              // the svg element, sized by its viewBox (width and height in px)
  std::string title;            // of <title> and <desc> at the top, as Mermaid writes accTitle
  std::string description;      // and accDescr
  std::string roleDescription;  // aria-roledescription of the svg element: the diagram's kind
  double width = 0;
  double height = 0;
};

struct SvgLimits {
  std::size_t maxInput = 16 * 1024 * 1024;       // bytes; larger is refused whole
  std::size_t maxElements = 200000;              // elements beyond are left out
  std::size_t maxDepth = 128;                    // elements nested deeper are left out
  std::size_t maxAttributeValue = 64 * 1024;     // a longer value is left out
  std::size_t maxText = 1024 * 1024;             // text of one element; longer is left out
};

// Nothing when the input is not a well-formed SVG document (an svg element in the SVG
// namespace at its top). `idPrefix` (letters, digits, "-", "_") begins every id written.
std::optional<SanitizedSvg> sanitizeSvg(std::string_view svg, std::string_view idPrefix, const SvgLimits& limits = {});

}  // namespace wren
