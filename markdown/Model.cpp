#include "markdown/Model.h"

namespace wren::md {

namespace {

// Moves the nested blocks of `b` into `out`, leaving `b` without children, so that
// destroying it does not descend.
void detachNested(Block& b, Blocks& out) {
  for (Block& c : b.children) out.push_back(std::move(c));
  b.children.clear();
  for (MarkdownListItem& item : b.list.items)
    for (Block& c : item.blocks) out.push_back(std::move(c));
  b.list.items.clear();
}

void detachNested(Inline& i, Inlines& out) {
  for (Inline& c : i.children) out.push_back(std::move(c));
  i.children.clear();
}

template <typename Node>
void releaseIteratively(Node& root) {
  std::vector<Node> pending;
  detachNested(root, pending);
  while (!pending.empty()) {
    Node n = std::move(pending.back());
    pending.pop_back();
    detachNested(n, pending);
  }
}

}  // namespace

Inline::~Inline() {
  if (!children.empty()) releaseIteratively(*this);
}

Block::~Block() {
  if (!children.empty() || !list.items.empty()) releaseIteratively(*this);
}

bool operator==(const Inline& a, const Inline& b) {
  return a.kind == b.kind && a.text == b.text && a.destination == b.destination &&
         a.title == b.title && a.number == b.number && a.children == b.children;
}

bool operator==(const MarkdownListItem& a, const MarkdownListItem& b) {
  return a.checked == b.checked && a.blocks == b.blocks;
}

bool operator==(const MarkdownList& a, const MarkdownList& b) {
  return a.ordered == b.ordered && a.start == b.start && a.tight == b.tight && a.items == b.items;
}

bool operator==(const MarkdownTable& a, const MarkdownTable& b) {
  return a.alignments == b.alignments && a.header == b.header && a.rows == b.rows;
}

bool operator==(const Block& a, const Block& b) {
  return a.kind == b.kind && a.level == b.level && a.inlines == b.inlines &&
         a.children == b.children && a.language == b.language && a.text == b.text &&
         a.list == b.list && a.table == b.table;
}

}  // namespace wren::md
