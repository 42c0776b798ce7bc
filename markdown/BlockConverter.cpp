/*
 * Rebuilds a tree of parsed nodes as compact arena values in a single walk. Room for all children
 * of a container is counted and allocated when the container is met, then filled as the walk goes
 * down, so a block never moves once written. Leaves go through the inline parser, whose footnote
 * references are marked on every open container and whose missed labels are noted for a later
 * parse. The open containers are kept in a member, so that the leaf code can reach them. Headings'
 * and top-level blocks' lines gather across calls.
 */
#include "markdown/BlockConverter.h"

#include <optional>
#include <stdexcept>

#include "markdown/ByteClasses.h"
#include "markdown/ModelAccess.h"
#include "markdown/Utf8.h"

namespace wren::md {

namespace {

// Takes the "[ ]" / "[x]" marker off a task item's first paragraph; gives its state, or
// nothing for an ordinary item.
std::optional<bool> takeTaskMarker(BlockNode& item) {
  if (item.children.empty() || item.children.front()->kind != BlockNode::Kind::paragraph) return std::nullopt;
  std::string_view& content = item.children.front()->content;
  // At least three bytes are needed before content[2] may be read.
  if (content.size() <= 2 || content[0] != '[' || content[2] != ']') return std::nullopt;
  const char mark = content[1];
  if (mark != ' ' && mark != 'x' && mark != 'X') return std::nullopt;
  // "[x]" alone or "[x] done" is a task, but "[x](url)" is a link and stays as it is.
  if (content.size() > 3 && !isWhitespaceByte(static_cast<unsigned char>(content[3]))) return std::nullopt;
  // `content` refers to the node's own view, so the paragraph is later parsed without the marker.
  // The whitespace after it stays.
  content.remove_prefix(3);
  return mark != ' ';
}

// Gives the first word of the info string, ended by a space, tab or "{". Separators in front are
// skipped one at a time: "cpp{1}" gives "cpp", and "{.py" gives ".py".
std::string_view codeLanguage(std::string_view info) {
  std::size_t begin = 0;
  while (begin < info.size()) {
    const std::size_t end = info.find_first_of(" \t{", begin);
    if (end != begin) return info.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    begin = end + 1;
  }
  return {};
}

// The bytes as text: themselves when they are well-formed UTF-8, else a repaired copy.
std::string_view validText(std::string_view bytes, Arena& arena) {
  return isValidUTF8(bytes) ? bytes : arena.store(toValidUTF8(bytes));
}

// Both the counting and the filling of room go by this test; if they disagreed, blocks would be
// written past their room or left unset. Items are stored in their list instead.
bool makesBlock(const BlockNode* node) {
  return node->kind != BlockNode::Kind::document && node->kind != BlockNode::Kind::footnote &&
         node->kind != BlockNode::Kind::item;
}

}  // namespace

Inlines BlockConverter::parseLeaf(std::string_view content, const Block& block, const TableCell* cell) {
  const Inlines inlines = inlineParser_.parse(content, arena_);
  if (const std::size_t references = inlineParser_.footnoteReferences()) {
    footnoteReferences_ += references;
    ModelAccess::markFootnoteReference(block);
    // The frame of the caller's list has no owner. An item's frame names its list's block, so that
    // block is marked more than once. Outside a conversion the stack is empty and only `block` is
    // marked.
    for (const Frame& frame : stack_)
      if (frame.owner != nullptr) ModelAccess::markFootnoteReference(*frame.owner);
  }
  const std::vector<std::string>& missed = inlineParser_.missedLabels();
  if (!missed.empty()) {
    // The first label's index is the size before the labels are appended: with 5 stored and 2
    // missed, the leaf notes 5 and 2. The block and cell are kept by address, so they must already
    // be in their final place.
    pending_.leaves.push_back({&block, cell, content, pending_.labels.size(), missed.size()});
    pending_.labels.insert(pending_.labels.end(), missed.begin(), missed.end());
  }
  return inlines;
}

void BlockConverter::convertLeaf(const BlockNode& node, Block& out) {
  switch (node.kind) {
    case BlockNode::Kind::paragraph:
    case BlockNode::Kind::heading:
      // The block is set before its content is parsed, because parseLeaf may mark it; assigning it
      // afterwards could lose the mark.
      out = ModelAccess::leaf(node.kind == BlockNode::Kind::paragraph ? Block::Kind::paragraph : Block::Kind::heading,
                              {}, node.level);
      ModelAccess::setInlines(out, parseLeaf(node.content, out, nullptr));
      // Headings inside quotes and list items are noted too, unlike `blockLines_`, which takes the
      // top level alone.
      if (node.kind == BlockNode::Kind::heading && flow_ == Flow::document)
        headingLines_.push_back(static_cast<std::uint32_t>(node.startLine));
      return;
    case BlockNode::Kind::code: {
      // A fence whose info string is "math" holds a display formula, not code to show.
      if (node.fenced && codeLanguage(node.info) == "math") {
        out = ModelAccess::math(validText(node.content, arena_));
        return;
      }
      CodeBlock* code = arena_.allocate<CodeBlock>(1);
      code->language = codeLanguage(node.info);
      code->text = validText(node.content, arena_);
      out = ModelAccess::code(code);
      return;
    }
    case BlockNode::Kind::html:
      out = ModelAccess::html(validText(node.content, arena_));
      return;
    case BlockNode::Kind::table: {
      const TableData& data = *node.table;
      MarkdownTable* table = arena_.allocate<MarkdownTable>(1);
      // Made before any cell is parsed, since parseLeaf marks this block or notes its address. The
      // table's fields are filled through the pointer afterwards.
      out = ModelAccess::table(table);
      table->alignments = List<TableAlignment>(arena_.copy(std::span<const TableAlignment>(data.alignments)),
                                               data.alignments.size());
      TableCell* header = arena_.allocate<TableCell>(data.headerCells.size());
      for (std::size_t k = 0; k < data.headerCells.size(); ++k)
        header[k] = parseLeaf(data.headerCells[k], out, &header[k]);
      table->header = TableRow(header, data.headerCells.size());
      TableRow* rows = arena_.allocate<TableRow>(data.rows.size());
      // Each row keeps its own number of cells; nothing here pads or cuts it to the header's
      // width.
      for (std::size_t r = 0; r < data.rows.size(); ++r) {
        const std::vector<std::string_view>& row = data.rows[r];
        TableCell* cells = arena_.allocate<TableCell>(row.size());
        for (std::size_t k = 0; k < row.size(); ++k) cells[k] = parseLeaf(row[k], out, &cells[k]);
        rows[r] = TableRow(cells, row.size());
      }
      table->rows = List<TableRow>(rows, data.rows.size());
      return;
    }
    default:
      out = ModelAccess::thematicBreak();  // thematic breaks; containers never reach here
      return;
  }
}

Blocks BlockConverter::convert(std::span<BlockNode* const> nodes, Flow flow) {
  const std::size_t count = countBlocks(nodes);
  Block* out = arena_.allocate<Block>(count);
  convert(nodes, out, flow);
  return Blocks(out, count);
}

// Counts one level only: blocks inside a container get their own room when the walk meets it.
std::size_t BlockConverter::countBlocks(std::span<BlockNode* const> nodes) {
  std::size_t count = 0;
  for (const BlockNode* node : nodes) count += makesBlock(node);
  return count;
}

// GitHub's alert: a quote of the document's top level whose first paragraph opens with a
// line that is only a marker such as [!NOTE], and that holds something after it. The
// marker line is taken off; a paragraph that held nothing else is left out.
bool BlockConverter::startsAlert(std::span<BlockNode* const>& children, AlertKind& kind) {
  if (children.empty() || children.front()->kind != BlockNode::Kind::paragraph) return false;
  std::string_view& content = children.front()->content;
  const std::size_t lineEnd = content.find('\n');
  const std::optional<AlertKind> found = alertKindOfLine(content.substr(0, lineEnd));
  if (!found) return false;
  // Without the test for npos, adding 1 would wrap to 0 and hand the marker line back as the rest.
  const std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : content.substr(lineEnd + 1);
  const bool restBlank = rest.find_first_not_of(" \t\n") == std::string_view::npos;
  // Decided before anything is changed, so a quote holding just a marker stays an ordinary quote
  // with its text whole.
  if (restBlank && children.size() == 1) return false;
  kind = *found;
  content = rest;
  // Shortens the caller's span alone; the quote node still lists the emptied paragraph.
  if (restBlank) children = children.subspan(1);
  return true;
}

void BlockConverter::convert(std::span<BlockNode* const> nodes, Block* out, Flow flow) {
  flow_ = flow;
  // Containers are walked with an explicit stack: one frame per open container, writing
  // its children into their final room, stored when the container was met.
  std::vector<Frame>& stack = stack_;
  stack.clear();
  stack.push_back({BlockNode::Kind::document, nodes, 0, out});

  while (true) {
    // Pushing a frame may move the stack's storage, so `top` must not be used after a push. That
    // is why the index is advanced before the child is handled.
    Frame& top = stack.back();
    if (top.index == top.nodes.size()) {
      stack.pop_back();
      if (stack.empty()) return;
      continue;
    }
    BlockNode* child = top.nodes[top.index++];
    if (top.kind == BlockNode::Kind::list) {
      // Items live only inside lists, and lists hold nothing else.
      if (child->kind != BlockNode::Kind::item) continue;
      MarkdownListItem& item = top.items[top.filled++];
      // Must come before the item's children are converted, while the paragraph's content has yet
      // to be parsed.
      const std::optional<bool> checked = takeTaskMarker(*child);
      const std::span<BlockNode* const> children = span(child->children);
      const std::size_t count = countBlocks(children);
      Block* room = arena_.allocate<Block>(count);
      item = ModelAccess::item(Blocks(room, count), checked);
      // An item has no block of its own, so it passes on its list's as owner.
      stack.push_back({BlockNode::Kind::item, children, 0, room, 0, nullptr, top.owner});
      continue;
    }
    if (!makesBlock(child)) continue;
    // One entry for each block of the top level, in the same order, as nodes that make no block
    // were skipped above.
    if (flow == Flow::document && stack.size() == 1) blockLines_.push_back(static_cast<std::uint32_t>(child->startLine));
    Block& block = top.blocks[top.filled++];
    switch (child->kind) {
      case BlockNode::Kind::blockQuote: {
        std::span<BlockNode* const> children = span(child->children);
        AlertKind alert{};
        // startsAlert changes the tree, so the flow and depth are tested first: a nested quote or
        // one in a footnote keeps its marker as text.
        const bool isAlert = flow == Flow::document && stack.size() == 1 && startsAlert(children, alert);
        // Counted after startsAlert, which may have dropped the first child: a marker paragraph
        // followed by a list needs room for one block, not two.
        const std::size_t count = countBlocks(children);
        Block* room = arena_.allocate<Block>(count);
        block = isAlert ? ModelAccess::alert(alert, Blocks(room, count)) : ModelAccess::blockQuote(Blocks(room, count));
        // `block` lies in room allocated earlier, not in the stack, so its address holds while
        // frames come and go.
        stack.push_back({BlockNode::Kind::blockQuote, children, 0, room, 0, nullptr, &block});
        break;
      }
      case BlockNode::Kind::list: {
        std::size_t count = 0;
        // Counts by the same test that the walk uses to skip other children of a list, so `items`
        // is filled exactly.
        for (const BlockNode* item : child->children) count += item->kind == BlockNode::Kind::item;
        MarkdownListItem* items = arena_.allocate<MarkdownListItem>(count);
        MarkdownList* list = arena_.allocate<MarkdownList>(1);
        list->ordered = !child->list.bullet;
        list->start = child->list.start;
        list->tight = child->list.tight;
        list->items = List<MarkdownListItem>(items, count);
        block = ModelAccess::list(list);
        stack.push_back({BlockNode::Kind::list, span(child->children), 0, nullptr, 0, items, &block});
        break;
      }
      default:
        // Leaves open no frame; the walk goes on with the next sibling.
        convertLeaf(*child, block);
        break;
    }
  }
}

}  // namespace wren::md
