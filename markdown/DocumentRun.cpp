/*
 * Turns blocks into document values each time the block parser hands over closed ones, and
 * afterwards corrects leaves whose labels were unknown at that point. Such leaves gather in
 * pending_ with their labels; settle() must run after parsing, with the tables of the whole text,
 * and replaces only the inlines that can change.
 */
#include "markdown/DocumentRun.h"

#include "markdown/ModelAccess.h"

namespace wren::md {

namespace {

const ReferenceMap kNoReferences;
const FootnoteLabels kNoFootnotes;

// Whether the tables define a label as InlineParser::missedLabels gives it ("^" before a
// footnote's; such a label is also looked up as a link's, as the parser did).
bool defines(const ReferenceMap& references, const FootnoteLabels& footnoteLabels, const std::string& label) {
  if (references.count(label) != 0) return true;
  return label.starts_with('^') && footnoteLabels.count(label.substr(1)) != 0;
}

}  // namespace

// Members are built in declaration order, so arena, inlineParser_ and pending_ exist before
// converter_ receives them. Keep converter_ declared after them.
DocumentRun::DocumentRun(bool first)
    : inlineParser_(kNoReferences, {}), converter_(inlineParser_, arena, pending_) {
  if (first) inlineParser_.lookUpIn(parser_.references, parser_.footnoteLabels, false);
  else inlineParser_.lookUpIn(kNoReferences, kNoFootnotes, false);
}

DocumentRun::~DocumentRun() = default;

void DocumentRun::closed(std::span<BlockNode* const> blocks, std::span<BlockNode* const> definitions) {
  if (!blocks.empty()) topLevel.push_back(converter_.convert(blocks));
  for (BlockNode* definition : definitions)
    footnotes.emplace_back(definition->label,
                           converter_.convert(BlockConverter::span(definition->children), BlockConverter::Flow::footnote));
}

void DocumentRun::settle(const ReferenceMap& references, const FootnoteLabels& footnoteLabels) {
  if (pending_.leaves.empty()) return;
  inlineParser_.lookUpIn(references, footnoteLabels, true);
  const std::size_t referencesBefore = converter_.footnoteReferences();
  for (const PendingLeaf& leaf : pending_.leaves) {
    bool defined = false;
    for (std::size_t k = 0; k < leaf.labelCount && !defined; ++k)
      defined = defines(references, footnoteLabels, pending_.labels[leaf.firstLabel + k]);
    // With every missed label still undefined, the first parse stands.
    if (!defined) continue;
    const Inlines inlines = converter_.parseLeaf(leaf.content, *leaf.block, leaf.cell);
    if (leaf.cell != nullptr) *const_cast<TableCell*>(leaf.cell) = inlines;
    else ModelAccess::setInlines(*leaf.block, inlines);
  }
  pending_ = PendingLeaves();
  // A reference found only now may sit in containers built without the mark. Any rise in the count
  // therefore clears the flag, which makes Numbering::blocks enter all containers.
  containersMarked_ = converter_.footnoteReferences() == referencesBefore;
}

// Numbers start at 1, so number 1 reads order[0]; zero, negative or too large numbers give an
// empty view.
std::string_view DocumentRun::footnoteLabel(int number) const {
  const std::vector<std::string>& order = inlineParser_.footnoteOrder();
  return number >= 1 && static_cast<std::size_t>(number) <= order.size() ? std::string_view(order[number - 1])
                                                                           : std::string_view();
}

}  // namespace wren::md
