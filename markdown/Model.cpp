#include "markdown/Model.h"

namespace wren::md {

namespace {

// Moves the nested blocks of `b` into `out`, leaving `b` without children, so that
// destroying it does not descend.
void detachNested(Block& b, Blocks& out) {
  for (Block& c : b.children) out.push_back(std::move(c));
  b.children.clear();
  if (std::vector<MarkdownListItem>* items = b.mutableItems()) {
    for (MarkdownListItem& item : *items)
      for (Block& c : item.blocks) out.push_back(std::move(c));
    items->clear();
  }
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

// Nesting depth of the destructors running on this thread. Shallow trees (nearly all)
// are destroyed by plain recursion, which is cheapest; below this depth the rest of a
// tree is released iteratively so that no nesting can exhaust the stack.
thread_local int destroyDepth = 0;
constexpr int kRecursiveDestroyLimit = 256;

template <typename Node>
void release(Node& node) {
  if (destroyDepth < kRecursiveDestroyLimit) {
    ++destroyDepth;
    Node::clearNested(node);
    --destroyDepth;
  } else {
    releaseIteratively(node);
  }
}

}  // namespace

void Inline::clearNested(Inline& i) { i.children.clear(); }

void Block::clearNested(Block& b) {
  b.children.clear();
  if (std::vector<MarkdownListItem>* items = b.mutableItems()) items->clear();
}

Inline::~Inline() {
  if (!children.empty()) release(*this);
}

Block::~Block() {
  if (!children.empty() || !list().items.empty()) release(*this);
}

bool operator==(const Inline& a, const Inline& b) {
  return a.kind == b.kind && a.text == b.text && a.number == b.number && a.children == b.children;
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
         a.list() == b.list() && a.table() == b.table();
}

}  // namespace wren::md
