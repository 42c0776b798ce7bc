// Conversion of the inline node tree into Inline values in the arena, with an explicit
// stack (the tree may be nested as deeply as the input). Each list is gathered on one
// value stack, merging adjacent text and finding extended autolinks outside links and
// images, and is stored once, at its final size, when it is complete.

#include "markdown/Autolinks.h"
#include "markdown/EmojiInlines.h"
#include "markdown/InlineParserImpl.h"
#include "markdown/ModelAccess.h"

namespace wren::md {

namespace {

bool isContainer(INode::Kind k) {
  return k == INode::Kind::emph || k == INode::Kind::strong || k == INode::Kind::strike ||
         k == INode::Kind::link || k == INode::Kind::image;
}

Inline::Kind containerKind(INode::Kind k) {
  switch (k) {
    case INode::Kind::emph: return Inline::Kind::emphasis;
    case INode::Kind::strong: return Inline::Kind::strong;
    case INode::Kind::strike: return Inline::Kind::strikethrough;
    case INode::Kind::link: return Inline::Kind::link;
    default: return Inline::Kind::image;
  }
}

}  // namespace

// Text joins a text value right before it in the same list: as a wider view when the
// two lie side by side in the subject, else as a stored copy.
void InlineParser::Impl::appendTextValue(std::size_t frameStart, const INode& n) {
  const std::string_view piece = literal(n);
  if (piece.empty()) return;
  const bool inSubject = !n.inScratch && subjectKept;
  if (values.size() == frameStart || values.back().kind != Inline::Kind::text) {
    values.push_back(ModelAccess::text(Inline::Kind::text, inSubject ? piece : arena->store(piece)));
    return;
  }
  Inline& last = values.back();
  std::string_view joined = last.text();
  if (inSubject && joined.data() + joined.size() == piece.data()) {
    joined = std::string_view(joined.data(), joined.size() + piece.size());
  } else {
    arena->append(joined, piece);
  }
  last = ModelAccess::text(Inline::Kind::text, joined);
}

Inlines InlineParser::Impl::toInlines() {
  std::vector<ConvertFrame>& stack = convertStack;
  stack.clear();
  values.clear();
  stack.push_back(ConvertFrame{root, nodes[root].firstChild, true, 0});
  while (true) {
    ConvertFrame& top = stack.back();
    if (top.child == kNoNode) {
      if (top.linkify) linkifyTexts(values, top.start, *arena);
      if (top.shortcodes) replaceShortcodes(values, top.start, *arena);
      const std::span<const Inline> done(values.data() + top.start, values.size() - top.start);
      const Inlines list(arena->copy(done), done.size());
      values.resize(top.start);
      const NodeId id = top.node;
      stack.pop_back();
      if (stack.empty()) return list;
      const INode& n = nodes[id];
      if (n.kind == INode::Kind::link || n.kind == INode::Kind::image) {
        auto* target = const_cast<LinkTarget*>(targets[static_cast<std::size_t>(n.number)]);
        target->children = list.data();
        values.push_back(ModelAccess::target(containerKind(n.kind), target, list.size()));
      } else {
        values.push_back(ModelAccess::container(containerKind(n.kind), list));
      }
      continue;
    }
    const NodeId id = top.child;
    const INode& n = nodes[id];
    top.child = n.next;
    switch (n.kind) {
      case INode::Kind::text:
        appendTextValue(top.start, n);
        break;
      case INode::Kind::softBreak:
        values.push_back(ModelAccess::lineBreak(false));
        break;
      case INode::Kind::hardBreak:
        values.push_back(ModelAccess::lineBreak(true));
        break;
      case INode::Kind::code:
        values.push_back(ModelAccess::text(Inline::Kind::code, kept(literal(n))));
        break;
      case INode::Kind::html:
        values.push_back(ModelAccess::text(Inline::Kind::html, kept(literal(n))));
        break;
      case INode::Kind::math:
        values.push_back(ModelAccess::math(kept(literal(n)), n.number != 0));
        break;
      case INode::Kind::footnote:
        values.push_back(ModelAccess::footnoteReference(n.number));
        break;
      case INode::Kind::root:
        break;
      default:
        if (isContainer(n.kind)) {
          const bool linkify = top.linkify && n.kind != INode::Kind::link && n.kind != INode::Kind::image;
          const bool shortcodes = top.shortcodes && !n.verbatim;
          stack.push_back(ConvertFrame{id, n.firstChild, linkify, values.size(), shortcodes});  // `top` is invalid from here on
        }
        break;
    }
  }
}

}  // namespace wren::md
