#pragma once
// The block structure of a whole text. Large texts are cut into runs at lines where the
// block structure can restart, parsed by two threads; a run's result is used when the
// parser of the run before could stop where it starts.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markdown/BlockParser.h"

namespace wren::md {

struct ParsedBlocks {
  std::vector<std::unique_ptr<BlockParser>> parsers;  // own the nodes
  std::vector<BlockNode*> topLevel;                   // in text order
  ReferenceMap references;                            // the first definition of each label
  std::unordered_map<std::string, BlockNode*> footnotes;
};

// With `parallel`, texts that allow it are parsed in runs.
ParsedBlocks parseBlocks(std::string_view text, bool parallel);

}  // namespace wren::md
