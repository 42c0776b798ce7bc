#pragma once
// The mutable block tree built by the block parser. Leaves keep their raw UTF-8 bytes;
// inline parsing happens later, in the block converter.
//
// Nodes are owned by the parser's arena (BlockParser keeps every node it creates), so
// `children` and `parent` are plain pointers and releasing a tree never recurses. Text
// fields are views into the parsed input or into byte storage owned by the parser; they
// stay valid while both live.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/Model.h"

namespace wren::md {

struct ListData {
  bool bullet = true;
  unsigned char bulletChar = 0;  // '-', '+' or '*' for bullets; 0 for ordered
  unsigned char delimiter = 0;   // '.' or ')' for ordered; 0 for bullets
  bool tight = true;
  std::uint8_t padding = 0;       // marker and following spaces, at most 14 columns
  std::uint8_t markerOffset = 0;  // indentation of the marker, below 4
  std::int32_t start = 1;         // at most nine digits
};

struct BlockNode;

// The children of a block: an array in storage owned by the parser, which alone adds and
// removes entries. Reads like a const std::vector<BlockNode*>. Arrays hold a power of
// two of slots, at least two, so the size tells a lower bound of the room.
class NodeList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  BlockNode* operator[](std::size_t i) const { return data_[i]; }
  BlockNode* at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("NodeList::at");
    return data_[i];
  }
  BlockNode* front() const { return data_[0]; }
  BlockNode* back() const { return data_[size_ - 1]; }
  BlockNode* const* begin() const { return data_; }
  BlockNode* const* end() const { return data_ + size_; }
  std::reverse_iterator<BlockNode* const*> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<BlockNode* const*> rend() const { return std::reverse_iterator(begin()); }

 private:
  friend class BlockParser;
  std::size_t knownCapacity() const { return data_ == nullptr ? 0 : size_ <= 2 ? 2 : std::bit_ceil(size_); }
  BlockNode** data_ = nullptr;
  std::size_t size_ = 0;
};

// Only tables carry this, so it lives beside the nodes (owned by the parser). Cells are
// raw bytes, viewed where leaf text is.
struct TableData {
  std::vector<TableAlignment> alignments;
  std::vector<std::string_view> headerCells;
  std::vector<std::vector<std::string_view>> rows;
  std::size_t paddingLeft = 0;  // empty cells later rows may still add (Tables.cpp)
};

struct BlockNode {
  enum class Kind : std::uint8_t {
    document, blockQuote, list, item, paragraph, heading, code, html, thematicBreak, table, footnote,
  };

  explicit BlockNode(Kind k) : kind(k) {}

  Kind kind;
  bool open = true;
  bool lastLineBlank = false;
  bool lastLineChecked = false;
  bool fenced = false;
  unsigned char fenceChar = 0;
  std::uint8_t fenceOffset = 0;  // indentation of the opening fence, below 4
  std::uint8_t level = 0;        // heading level
  std::uint8_t htmlType = 0;
  int startLine = 0;
  int fenceLength = 0;
  ListData list;
  BlockNode* parent = nullptr;
  NodeList children;
  std::string_view content;  // raw bytes
  // What one kind alone carries; read only the member of the node's kind.
  union {
    std::string_view info{};  // code: the fenced info string, escapes and references resolved
    TableData* table;         // table
    std::string_view label;   // footnote definition: the normalised label
  };
};

}  // namespace wren::md
