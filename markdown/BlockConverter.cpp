#include "markdown/BlockConverter.h"

#include <stdexcept>

#include "markdown/ByteClasses.h"
#include "markdown/Utf8.h"

namespace wren::md {

namespace {

// Takes the "[ ]" / "[x]" marker off a task item's first paragraph; gives its state, or
// nothing for an ordinary item.
std::optional<bool> takeTaskMarker(BlockNode& item) {
  if (item.children.empty() || item.children.front()->kind != BlockNode::Kind::paragraph) return std::nullopt;
  std::string_view& content = item.children.front()->content;
  if (content.size() <= 2 || content[0] != '[' || content[2] != ']') return std::nullopt;
  const char mark = content[1];
  if (mark != ' ' && mark != 'x' && mark != 'X') return std::nullopt;
  if (content.size() > 3 && !isWhitespaceByte(static_cast<unsigned char>(content[3]))) return std::nullopt;
  content.remove_prefix(3);
  return mark != ' ';
}

std::string codeLanguage(std::string_view info) {
  std::size_t begin = 0;
  while (begin < info.size()) {
    const std::size_t end = info.find_first_of(" \t{", begin);
    if (end != begin) return std::string(info.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    begin = end + 1;
  }
  return {};
}

}  // namespace

Block BlockConverter::convertLeaf(const BlockNode& node) {
  switch (node.kind) {
    case BlockNode::Kind::paragraph:
      return Block::makeParagraph(inlineParser_.parse(node.content));
    case BlockNode::Kind::heading:
      return Block::makeHeading(node.level, inlineParser_.parse(node.content));
    case BlockNode::Kind::code:
      return Block::makeCode(codeLanguage(node.info), toValidUTF8(node.content));
    case BlockNode::Kind::html:
      return Block::makeHTML(toValidUTF8(node.content));
    case BlockNode::Kind::thematicBreak:
      return Block::makeThematicBreak();
    case BlockNode::Kind::table: {
      MarkdownTable table;
      table.alignments = node.table->alignments;
      table.header.reserve(node.table->headerCells.size());
      for (const std::string& cell : node.table->headerCells) table.header.push_back(inlineParser_.parse(cell));
      table.rows.reserve(node.table->rows.size());
      for (const auto& row : node.table->rows) {
        std::vector<Inlines>& cells = table.rows.emplace_back();
        cells.reserve(row.size());
        for (const std::string& cell : row) cells.push_back(inlineParser_.parse(cell));
      }
      return Block::makeTable(std::move(table));
    }
    default:
      break;
  }
  return Block::makeThematicBreak();  // containers never reach here
}

Blocks BlockConverter::convert(const NodeList& nodes) { return convert(span(nodes)); }

Blocks BlockConverter::convert(std::span<BlockNode* const> nodes) { return convert(nodes, nullptr); }

std::size_t BlockConverter::countBlocks(std::span<BlockNode* const> nodes) {
  std::size_t count = 0;
  for (const BlockNode* node : nodes)
    count += node->kind != BlockNode::Kind::document && node->kind != BlockNode::Kind::footnote &&
             node->kind != BlockNode::Kind::item;
  return count;
}

void BlockConverter::convert(std::span<BlockNode* const> nodes, std::span<Block> out) {
  if (out.size() != countBlocks(nodes)) throw std::logic_error("BlockConverter::convert: wrong room");
  convert(nodes, out.data());
}

Blocks BlockConverter::convert(std::span<BlockNode* const> nodes, Block* out) {
  // Containers are walked with an explicit stack: one frame per open container, whose
  // result is handed to the frame below when its children are done.
  struct Frame {
    BlockNode::Kind kind;  // document (the caller's list), blockQuote, list or item
    std::span<BlockNode* const> nodes;
    std::size_t index = 0;
    Blocks blocks;                        // document, blockQuote, item
    std::vector<MarkdownListItem> items;  // list
    const BlockNode* node = nullptr;      // list
    std::optional<bool> checked;          // item
  };
  std::vector<Frame> stack;
  stack.push_back({BlockNode::Kind::document, nodes});
  if (out == nullptr) stack.back().blocks.reserve(nodes.size());
  // A finished block goes to its parent frame, or for the outer list to `out` if given.
  const auto emit = [&out, &stack](Frame& parent, Block block) {
    if (out != nullptr && &parent == &stack.front()) *out++ = std::move(block);
    else parent.blocks.push_back(std::move(block));
  };

  while (true) {
    Frame& top = stack.back();
    if (top.index < top.nodes.size()) {
      BlockNode* child = top.nodes[top.index++];
      switch (child->kind) {
        case BlockNode::Kind::blockQuote:
          stack.push_back({BlockNode::Kind::blockQuote, span(child->children)});
          stack.back().blocks.reserve(child->children.size());
          break;
        case BlockNode::Kind::list: {
          Frame frame{BlockNode::Kind::list, span(child->children)};
          frame.node = child;
          frame.items.reserve(child->children.size());
          stack.push_back(std::move(frame));
          break;
        }
        case BlockNode::Kind::item: {
          if (top.kind != BlockNode::Kind::list) break;  // items live only inside lists
          Frame frame{BlockNode::Kind::item, span(child->children)};
          frame.blocks.reserve(child->children.size());
          frame.checked = takeTaskMarker(*child);
          stack.push_back(std::move(frame));
          break;
        }
        case BlockNode::Kind::document:
        case BlockNode::Kind::footnote:
          break;
        default:
          emit(top, convertLeaf(*child));
          break;
      }
      continue;
    }

    if (stack.size() == 1) return std::move(top.blocks);
    Frame done = std::move(top);
    stack.pop_back();
    Frame& parent = stack.back();
    switch (done.kind) {
      case BlockNode::Kind::blockQuote:
        emit(parent, Block::makeBlockQuote(std::move(done.blocks)));
        break;
      case BlockNode::Kind::item:
        parent.items.push_back({done.checked, std::move(done.blocks)});
        break;
      case BlockNode::Kind::list: {
        MarkdownList list;
        list.ordered = !done.node->list.bullet;
        list.start = done.node->list.start;
        list.tight = done.node->list.tight;
        list.items = std::move(done.items);
        emit(parent, Block::makeList(std::move(list)));
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace wren::md
