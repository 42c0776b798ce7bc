#pragma once
// Turns the parser's block tree into document values stored in an arena, running the
// inline parser on every paragraph, heading and table cell and recognising task-list items.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/Arena.h"
#include "markdown/BlockNode.h"
#include "markdown/InlineParser.h"
#include "markdown/Model.h"

namespace wren::md {

// A leaf whose inline parse looked up labels that were not defined then: it is parsed
// again if the whole text defines any of them.
struct PendingLeaf {
  const Block* block = nullptr;      // a paragraph or heading, or the table of `cell`
  const TableCell* cell = nullptr;   // a table cell
  std::string_view content;
  std::size_t firstLabel = 0;        // its labels, in PendingLeaves::labels
  std::size_t labelCount = 0;
};

struct PendingLeaves {
  std::vector<PendingLeaf> leaves;
  std::vector<std::string> labels;   // as InlineParser::missedLabels gives them
};

class BlockConverter {
 public:
  // Stores what it makes in `arena`; leaves whose parse missed labels go to `pending`.
  BlockConverter(InlineParser& inlineParser, Arena& arena, PendingLeaves& pending)
      : inlineParser_(inlineParser), arena_(arena), pending_(pending) {}

  // Where converted blocks stand: the document's own flow, or a footnote's. Only the
  // document's top-level quotes become alerts, and only its headings' lines are noted.
  enum class Flow { document, footnote };

  // Converts `nodes` in document order. Changes the content of task items' first
  // paragraphs and alerts' markers, so a tree is converted once.
  Blocks convert(std::span<BlockNode* const> nodes, Flow flow = Flow::document);
  // The same, written to `out`, which holds countBlocks(nodes) blocks.
  void convert(std::span<BlockNode* const> nodes, Block* out, Flow flow = Flow::document);

  // How many blocks `convert` makes of `nodes` (footnote definitions make none).
  static std::size_t countBlocks(std::span<BlockNode* const> nodes);

  static std::span<BlockNode* const> span(const NodeList& nodes) { return {nodes.begin(), nodes.size()}; }

  // Parses one leaf's content and notes it if it missed labels. `block` is the paragraph
  // or heading, or the table holding `cell`; it is marked when the leaf holds a footnote
  // reference, and so are the containers around it while a tree is being converted.
  Inlines parseLeaf(std::string_view content, const Block& block, const TableCell* cell);
  // Footnote references made so far.
  std::size_t footnoteReferences() const { return footnoteReferences_; }
  // The line (counted from 1 in the parsed text) of each heading of the document's flow,
  // in the order converted.
  const std::vector<std::uint32_t>& headingLines() const { return headingLines_; }
  // The same for each top-level block of the document's flow.
  const std::vector<std::uint32_t>& blockLines() const { return blockLines_; }

 private:
  struct Frame {
    BlockNode::Kind kind;  // document (the caller's list), blockQuote, list or item
    std::span<BlockNode* const> nodes;
    std::size_t index = 0;
    Block* blocks = nullptr;            // document, blockQuote, item: the room for the children
    std::size_t filled = 0;
    MarkdownListItem* items = nullptr;  // list
    const Block* owner = nullptr;       // blockQuote, list, item: the container's block
  };

  void convertLeaf(const BlockNode& node, Block& out);
  static bool startsAlert(std::span<BlockNode* const>& children, AlertKind& kind);
  std::vector<Frame> stack_;
  InlineParser& inlineParser_;
  Arena& arena_;
  PendingLeaves& pending_;
  std::size_t footnoteReferences_ = 0;
  Flow flow_ = Flow::document;
  std::vector<std::uint32_t> headingLines_;
  std::vector<std::uint32_t> blockLines_;
};

}  // namespace wren::md
