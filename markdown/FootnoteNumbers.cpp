#include "markdown/FootnoteNumbers.h"

namespace wren::md {

void renumberFootnoteReferences(std::span<Block> blocks, const std::vector<int>& numbers) {
  // Lists are collected first and visited from explicit stacks: no nesting depth can
  // exhaust the call stack.
  std::vector<std::span<Block>> blockLists{blocks};
  std::vector<Inlines*> inlineLists;
  while (!blockLists.empty()) {
    const std::span<Block> list = blockLists.back();
    blockLists.pop_back();
    for (Block& b : list) {
      if (!b.inlines.empty()) inlineLists.push_back(&b.inlines);
      if (!b.children.empty()) blockLists.push_back(b.children);
      if (std::vector<MarkdownListItem>* items = b.mutableItems())
        for (MarkdownListItem& item : *items) blockLists.push_back(item.blocks);
      if (MarkdownTable* table = b.mutableTable()) {
        for (Inlines& cell : table->header) inlineLists.push_back(&cell);
        for (std::vector<Inlines>& row : table->rows)
          for (Inlines& cell : row) inlineLists.push_back(&cell);
      }
    }
  }
  while (!inlineLists.empty()) {
    Inlines* list = inlineLists.back();
    inlineLists.pop_back();
    for (Inline& i : *list) {
      if (i.kind == Inline::Kind::footnoteReference && i.number >= 1 &&
          static_cast<std::size_t>(i.number) <= numbers.size())
        i.number = numbers[static_cast<std::size_t>(i.number) - 1];
      if (!i.children.empty()) inlineLists.push_back(&i.children);
    }
  }
}

}  // namespace wren::md
