#include "markdown/Model.h"

#include <algorithm>
#include <future>

#include "markdown/HelperThread.h"
#include "markdown/TwoEnds.h"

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

// Each thread takes stretches from its own end, as both did when the blocks were
// converted: memory goes back to the thread that allocated it, nearly all of it.
Markdown::~Markdown() {
  constexpr std::size_t kParallelFromBlocks = 2048;
  constexpr std::size_t kStretch = 256;
  if (blocks.size() < kParallelFromBlocks || !HelperThread::allowed()) return;
  TwoEnds stretches((blocks.size() + kStretch - 1) / kStretch);
  const auto release = [this](std::size_t stretch) {
    const std::size_t end = std::min(blocks.size(), (stretch + 1) * kStretch);
    for (std::size_t k = stretch * kStretch; k < end; ++k) {
      std::destroy_at(&blocks[k]);
      std::construct_at(&blocks[k]);
    }
  };
  std::future<void> helperDone;
  try {
    helperDone = HelperThread::instance().run([&] {
      while (const auto k = stretches.takeBack()) release(*k);
    });
  } catch (...) {
    return;  // the members are released on this thread alone
  }
  while (const auto k = stretches.takeFront()) release(*k);
  helperDone.wait();
}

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
