// Conversion of the inline node tree into Inline values, with an explicit stack (the tree
// may be nested as deeply as the input), merging adjacent text and finding extended
// autolinks in each finished list outside links and images.

#include "markdown/Autolinks.h"
#include "markdown/InlineParserImpl.h"

namespace wren::md {

namespace {

void appendTextValue(Inlines& out, std::string_view text) {
  if (text.empty()) return;
  if (out.empty() || out.back().kind != Inline::Kind::text) out.emplace_back();  // a text value
  out.back().text.append(text);
}

// Builds a leaf value in place (moving a finished Inline costs more than filling a new one).
Inline& emplaceValue(Inlines& out, Inline::Kind kind) {
  Inline& i = out.emplace_back();
  i.kind = kind;
  return i;
}

bool isContainer(INode::Kind k) {
  return k == INode::Kind::emph || k == INode::Kind::strong || k == INode::Kind::strike ||
         k == INode::Kind::link || k == INode::Kind::image;
}

}  // namespace

Inlines InlineParser::Impl::toInlines() {
  // A finished container is filled in place, as leaves are.
  const auto addContainer = [this](Inlines& out, NodeId id, Inlines children) {
    const INode& n = nodes[id];
    Inline& i = out.emplace_back();
    i.children = std::move(children);
    switch (n.kind) {
      case INode::Kind::emph: i.kind = Inline::Kind::emphasis; break;
      case INode::Kind::strong: i.kind = Inline::Kind::strong; break;
      case INode::Kind::strike: i.kind = Inline::Kind::strikethrough; break;
      default: {
        Target& target = targets[static_cast<std::size_t>(n.number)];
        i.kind = n.kind == INode::Kind::link ? Inline::Kind::link : Inline::Kind::image;
        i.text = std::move(target.destinationAndTitle);
        i.number = static_cast<int>(target.destinationLength);
        break;
      }
    }
  };

  // Lists are sized up front: moving Inline values while a vector grows is costly.
  const auto childCount = [this](NodeId id) {
    std::size_t count = 0;
    for (NodeId c = nodes[id].firstChild; c != kNoNode; c = nodes[c].next) ++count;
    return count;
  };
  std::vector<Frame>& stack = convertStack;
  stack.clear();
  stack.push_back(Frame{root, nodes[root].firstChild, true, {}});
  stack.back().out.reserve(childCount(root));
  while (true) {
    Frame& top = stack.back();
    if (top.child == kNoNode) {
      Inlines finished = std::move(top.out);
      const NodeId id = top.node;
      if (top.linkify) linkifyTexts(finished);
      stack.pop_back();
      if (stack.empty()) return finished;
      addContainer(stack.back().out, id, std::move(finished));
      continue;
    }
    const NodeId id = top.child;
    const INode& n = nodes[id];
    top.child = n.next;
    switch (n.kind) {
      case INode::Kind::text:
        appendTextValue(top.out, literal(n));
        break;
      case INode::Kind::softBreak:
        emplaceValue(top.out, Inline::Kind::softBreak);
        break;
      case INode::Kind::hardBreak:
        emplaceValue(top.out, Inline::Kind::hardBreak);
        break;
      case INode::Kind::code:
        emplaceValue(top.out, Inline::Kind::code).text.assign(literal(n));
        break;
      case INode::Kind::html:
        emplaceValue(top.out, Inline::Kind::html).text.assign(literal(n));
        break;
      case INode::Kind::footnote:
        emplaceValue(top.out, Inline::Kind::footnoteReference).number = n.number;
        break;
      case INode::Kind::root:
        break;
      default:
        if (isContainer(n.kind)) {
          const bool linkify = top.linkify && n.kind != INode::Kind::link && n.kind != INode::Kind::image;
          const NodeId first = n.firstChild;
          stack.push_back(Frame{id, first, linkify, {}});  // `top` is invalid from here on
          stack.back().out.reserve(childCount(id));
        }
        break;
    }
  }
}

}  // namespace wren::md
