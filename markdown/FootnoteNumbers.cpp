#include "markdown/FootnoteNumbers.h"

#include <string>
#include <vector>

#include "markdown/ModelAccess.h"

namespace wren::md {

namespace {

class Numbering {
 public:
  // Walks `blocks` in document order; lists are visited from explicit stacks, so no
  // nesting depth can exhaust the call stack. Only leaves marked as holding a footnote
  // reference are read inline by inline, and only containers so marked are entered (all
  // of them when the run could not mark them all).
  void blocks(Blocks roots, const DocumentRun& run) {
    const bool allContainers = !run.containersMarked();
    std::vector<std::pair<Blocks, std::size_t>>& stack = blockStack_;
    stack.assign(1, {roots, 0});
    while (!stack.empty()) {
      auto& [list, index] = stack.back();
      if (index == list.size()) {
        stack.pop_back();
        continue;
      }
      const Block& b = list[index++];
      if ((b.kind == Block::Kind::blockQuote || b.kind == Block::Kind::alert || b.kind == Block::Kind::list) &&
          !allContainers &&
          !ModelAccess::holdsFootnoteReference(b))
        continue;
      switch (b.kind) {
        case Block::Kind::blockQuote:
        case Block::Kind::alert:
          stack.emplace_back(b.children(), 0);
          break;
        case Block::Kind::list: {
          const auto& items = b.list().items;
          for (auto item = items.rbegin(); item != items.rend(); ++item) stack.emplace_back(item->blocks(), 0);
          break;
        }
        case Block::Kind::paragraph:
        case Block::Kind::heading:
          if (ModelAccess::holdsFootnoteReference(b)) inlines(b.inlines(), run);
          break;
        case Block::Kind::table:
          if (ModelAccess::holdsFootnoteReference(b)) {
            for (const TableCell& cell : b.table().header) inlines(cell, run);
            for (const TableRow& row : b.table().rows)
              for (const TableCell& cell : row) inlines(cell, run);
          }
          break;
        default:
          break;
      }
    }
  }

  std::vector<std::string_view> order;  // labels by number, from 1

 private:
  void inlines(Inlines roots, const DocumentRun& run) {
    std::vector<std::pair<Inlines, std::size_t>>& stack = inlineStack_;
    stack.assign(1, {roots, 0});
    while (!stack.empty()) {
      auto& [list, index] = stack.back();
      if (index == list.size()) {
        stack.pop_back();
        continue;
      }
      const Inline& i = list[index++];
      if (i.kind == Inline::Kind::footnoteReference) {
        const std::string_view label = run.footnoteLabel(i.number());
        const auto [it, added] = numbers_.try_emplace(label, static_cast<int>(order.size() + 1));
        if (added) order.push_back(label);
        ModelAccess::setNumber(i, it->second);
      } else if (!i.children().empty()) {
        stack.emplace_back(i.children(), 0);  // `list` and `index` are invalid from here on
      }
    }
  }

  std::unordered_map<std::string_view, int> numbers_;
  std::vector<std::pair<Blocks, std::size_t>> blockStack_;
  std::vector<std::pair<Inlines, std::size_t>> inlineStack_;
};

}  // namespace

List<Footnote> numberFootnotes(std::span<const RunBlocks> text,
                               const std::unordered_map<std::string_view, RunBlocks>& definitions, Arena& arena) {
  Numbering numbering;
  for (const RunBlocks& part : text) numbering.blocks(part.blocks, *part.run);
  // A footnote's own references number further footnotes: re-read the length at every step.
  std::vector<Footnote> footnotes;
  for (std::size_t k = 0; k < numbering.order.size(); ++k) {
    const auto definition = definitions.find(numbering.order[k]);
    if (definition == definitions.end()) continue;
    numbering.blocks(definition->second.blocks, *definition->second.run);
    footnotes.push_back({static_cast<int>(k + 1), definition->second.blocks});
  }
  return List<Footnote>(arena.copy(std::span<const Footnote>(footnotes)), footnotes.size());
}

}  // namespace wren::md
