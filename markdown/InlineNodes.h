#pragma once
// The mutable tree of the inline parser. Nodes live in an arena and refer to each other by
// index, so unlinking and re-parenting are cheap and dropping a deep tree never recurses.
// A node's literal is a byte range, either of the subject or of the parser's scratch text.

#include <cstdint>
#include <string_view>
#include <vector>

namespace wren::md {

using NodeId = std::int32_t;
constexpr NodeId kNoNode = -1;

struct INode {
  enum class Kind : std::uint8_t { root, text, softBreak, hardBreak, code, emph, strong, strike, link, image, html, footnote, math };

  Kind kind = Kind::text;
  bool inScratch = false;  // the literal lies in the scratch text, not in the subject
  bool separate = false;   // a delimiter run or bracket: never merged with neighbouring text
  bool verbatim = false;   // an autolink: its text is the address as written, shortcodes too
  NodeId parent = kNoNode;
  NodeId firstChild = kNoNode;
  NodeId lastChild = kNoNode;
  NodeId next = kNoNode;
  NodeId prev = kNoNode;
  std::int32_t number = 0;  // footnote: its number; link, image: index of its target; math: 1 for display
  std::uint32_t start = 0;  // literal: byte range
  std::uint32_t length = 0;
};

class NodeArena {
 public:
  void clear() { nodes_.clear(); }
  NodeId make(INode::Kind kind) {
    nodes_.emplace_back();
    nodes_.back().kind = kind;
    return static_cast<NodeId>(nodes_.size() - 1);
  }
  INode& operator[](NodeId id) { return nodes_[static_cast<std::size_t>(id)]; }
  const INode& operator[](NodeId id) const { return nodes_[static_cast<std::size_t>(id)]; }

  void unlink(NodeId id) {
    INode& n = (*this)[id];
    if (n.prev != kNoNode) (*this)[n.prev].next = n.next;
    else if (n.parent != kNoNode) (*this)[n.parent].firstChild = n.next;
    if (n.next != kNoNode) (*this)[n.next].prev = n.prev;
    else if (n.parent != kNoNode) (*this)[n.parent].lastChild = n.prev;
    n.parent = n.next = n.prev = kNoNode;
  }

  void appendChild(NodeId parent, NodeId child) {
    unlink(child);
    appendUnlinked(parent, child);
  }

  // A new node, made the last child of `parent`.
  NodeId makeChild(NodeId parent, INode::Kind kind) {
    const NodeId id = make(kind);
    appendUnlinked(parent, id);
    return id;
  }

  void insertAfter(NodeId anchor, NodeId node) {
    unlink(node);
    INode& a = (*this)[anchor];
    INode& n = (*this)[node];
    n.parent = a.parent;
    n.prev = anchor;
    n.next = a.next;
    if (a.next != kNoNode) (*this)[a.next].prev = node;
    else if (a.parent != kNoNode) (*this)[a.parent].lastChild = node;
    a.next = node;
  }

  // Moves every sibling after `from` (up to, not including, `until`, or to the end when
  // `until` is kNoNode) into `container`, in order.
  void moveSiblingsInto(NodeId from, NodeId until, NodeId container) {
    NodeId cur = (*this)[from].next;
    while (cur != kNoNode && cur != until) {
      const NodeId next = (*this)[cur].next;
      appendChild(container, cur);
      cur = next;
    }
  }

 private:
  // `child` belongs to no parent and has no siblings.
  void appendUnlinked(NodeId parent, NodeId child) {
    INode& p = (*this)[parent];
    INode& c = (*this)[child];
    c.parent = parent;
    c.prev = p.lastChild;
    if (p.lastChild != kNoNode) (*this)[p.lastChild].next = child;
    else p.firstChild = child;
    p.lastChild = child;
  }

  std::vector<INode> nodes_;
};

}  // namespace wren::md
