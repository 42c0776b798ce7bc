#pragma once
// The mutable block tree built by the block parser. Leaves keep their raw UTF-8 bytes;
// inline parsing happens later, in the block converter.
//
// Nodes are owned by the parser's arena (BlockParser keeps every node it creates), so
// `children` and `parent` are plain pointers and releasing a tree never recurses.

#include <cstdint>
#include <string>
#include <vector>

#include "markdown/Model.h"

namespace wren::md {

struct ListData {
  bool bullet = true;
  unsigned char bulletChar = 0;  // '-', '+' or '*' for bullets; 0 for ordered
  long start = 1;
  unsigned char delimiter = 0;   // '.' or ')' for ordered; 0 for bullets
  int padding = 0;
  int markerOffset = 0;
  bool tight = true;
};

struct BlockNode {
  enum class Kind : std::uint8_t {
    document, blockQuote, list, item, paragraph, heading, code, html, thematicBreak, table, footnote,
  };

  explicit BlockNode(Kind k) : kind(k) {}

  Kind kind;
  BlockNode* parent = nullptr;
  std::vector<BlockNode*> children;
  bool open = true;
  std::string content;  // raw bytes
  bool lastLineBlank = false;
  bool lastLineChecked = false;
  int startLine = 0;
  int level = 0;
  bool fenced = false;
  unsigned char fenceChar = 0;
  int fenceLength = 0;
  int fenceOffset = 0;
  std::string info;
  int htmlType = 0;
  ListData list;
  std::vector<TableAlignment> alignments;
  std::vector<std::string> headerCells;           // raw bytes
  std::vector<std::vector<std::string>> rows;     // raw bytes
  std::string label;                              // footnote definition, normalised
};

}  // namespace wren::md
