// Flattening of the ordered runs into final attributes. Each rule's matches do not overlap,
// so painting every run over a per-unit cell costs at most the text length per rule.

#include "highlight/SourceHighlighter.h"

#include <algorithm>
#include <cstdint>

namespace wren {

namespace {

// One cell per UTF-16 unit: colour in bits 0-2, font in bits 3-4, strikethrough in bit 5.
using Cell = std::uint8_t;
constexpr Cell colorMask = 0x07;
constexpr Cell fontMask = 0x18;
constexpr Cell strikeMask = 0x20;
constexpr int fontShift = 3;

Cell pack(const ResolvedAttributes& a) {
  return static_cast<Cell>(static_cast<Cell>(a.color) |
                           (static_cast<Cell>(a.font) << fontShift) |
                           (a.strikethrough ? strikeMask : 0));
}

ResolvedAttributes unpack(Cell cell) {
  return {.color = static_cast<ColorRole>(cell & colorMask),
          .font = static_cast<FontVariant>((cell & fontMask) >> fontShift),
          .strikethrough = (cell & strikeMask) != 0};
}

}  // namespace

std::vector<StyledSpan> SourceHighlighter::flatten(const HighlightResult& result) {
  std::vector<StyledSpan> spans;
  if (result.length == 0) return spans;
  std::vector<Cell> cells(result.length, pack({.color = result.base.color}));
  for (const AttributeRun& run : result.runs) {
    const Attributes& a = run.attributes;
    Cell mask = 0;
    Cell value = 0;
    if (a.color) {
      mask |= colorMask;
      value |= static_cast<Cell>(*a.color);
    }
    if (a.font) {
      mask |= fontMask;
      value |= static_cast<Cell>(static_cast<Cell>(*a.font) << fontShift);
    }
    if (a.strikethroughStyle) {
      mask |= strikeMask;
      value |= *a.strikethroughStyle != 0 ? strikeMask : 0;
    }
    std::size_t begin = std::min(run.range.location, result.length);
    std::size_t end = std::min(run.range.end(), result.length);
    for (std::size_t i = begin; i < end; ++i) cells[i] = static_cast<Cell>((cells[i] & ~mask) | value);
  }
  std::size_t start = 0;
  for (std::size_t i = 1; i <= cells.size(); ++i) {
    if (i == cells.size() || cells[i] != cells[start]) {
      spans.push_back({{start, i - start}, unpack(cells[start])});
      start = i;
    }
  }
  return spans;
}

}  // namespace wren
