#pragma once
// The fenced code blocks of a Markdown text, found line by line as the benchmark needs them:
// fences at any indentation (so inside list items too), closed by a fence of the same
// character at least as long, content lines without the opening fence's indentation. Block
// quotes' fences and other rarities of the full grammar are not looked for.

#include <string>
#include <string_view>
#include <vector>

namespace wren::bench {

struct FencedBlock {
  std::string info;  // the info string, trimmed
  std::string code;
};

std::vector<FencedBlock> fencedBlocks(std::string_view markdown);

}  // namespace wren::bench
