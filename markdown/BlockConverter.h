#pragma once
// Turns the parser's block tree into the immutable document model, running the inline
// parser on every paragraph, heading and table cell and recognising task-list items.

#include <span>
#include <vector>

#include "markdown/BlockNode.h"
#include "markdown/InlineParser.h"
#include "markdown/Model.h"

namespace wren::md {

class BlockConverter {
 public:
  explicit BlockConverter(InlineParser& inlineParser) : inlineParser_(inlineParser) {}

  // Converts `nodes` in document order (which fixes footnote numbers). Changes the content
  // of task items' first paragraphs, so a tree is converted once.
  Blocks convert(const NodeList& nodes);
  Blocks convert(std::span<BlockNode* const> nodes);

  // How many blocks `convert` makes of `nodes` (footnote definitions make none).
  static std::size_t countBlocks(std::span<BlockNode* const> nodes);
  // The same as `convert`, written to `out`, which holds countBlocks(nodes) blocks.
  void convert(std::span<BlockNode* const> nodes, std::span<Block> out);

  static std::span<BlockNode* const> span(const NodeList& nodes) { return {nodes.begin(), nodes.size()}; }

 private:
  Block convertLeaf(const BlockNode& node);
  // Converts `nodes`; the blocks of the list itself go to `out` when it is given.
  Blocks convert(std::span<BlockNode* const> nodes, Block* out);
  InlineParser& inlineParser_;
};

}  // namespace wren::md
