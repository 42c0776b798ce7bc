#pragma once
// Where the source pane and the page meet: each top-level block of a document starts on a
// line of the source and is shown as elements of the page's top level, in order (most
// blocks as one element; a block of raw HTML as the elements it holds). Scrolling one side
// finds the block at its top, and how far into it, and brings the other side there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "markdown/Model.h"

namespace wren {

struct BlockPlaces {
  std::vector<std::uint32_t> lines;         // the source line each block starts on
  std::vector<std::uint32_t> firstElement;  // its first top-level element of the page, counted from 0
  std::uint32_t elements = 0;               // every block's elements together
};

BlockPlaces blockPlaces(const md::Markdown& document);

// The elements at the top level of a piece of raw HTML (text and comments make none).
std::size_t topLevelElements(std::string_view html);

// A place in a block: the block and how far into it (0 at its start, towards 1 at its end).
struct BlockPoint {
  std::size_t block = 0;
  double fraction = 0;
};

// The block a line of the source is in (a fractional line: how far into that line), or
// none before the first block.
std::optional<BlockPoint> blockAtLine(const BlockPlaces& places, double line, std::size_t lineCount);
// The source line (fractional) of a place in a block.
double lineOfBlock(const BlockPlaces& places, BlockPoint point, std::size_t lineCount);
// The block that page element `element` belongs to.
std::optional<std::size_t> blockOfElement(const BlockPlaces& places, std::size_t element);

}  // namespace wren
