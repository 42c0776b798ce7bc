#pragma once
// The block-structure parser: reads a text line by line and builds the tree of BlockNodes.

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "markdown/BlockNode.h"
#include "markdown/LinkReference.h"

namespace wren::md {

class BlockParser {
 public:
  BlockParser();
  ~BlockParser();
  BlockParser(const BlockParser&) = delete;
  BlockParser& operator=(const BlockParser&) = delete;

  // Parses the whole text and returns the document node (owned by this parser).
  // Afterwards `references` and `footnotes` are complete.
  BlockNode* parse(std::string_view text);

  ReferenceMap references;
  std::unordered_map<std::string, BlockNode*> footnotes;

  // (private parser state follows; owned by the block parser's implementation)
};

}  // namespace wren::md
