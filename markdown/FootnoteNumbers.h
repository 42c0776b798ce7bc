#pragma once
// Footnote numbers in blocks that were converted apart from the rest of their document.

#include <span>
#include <vector>

#include "markdown/Model.h"

namespace wren::md {

// Gives every footnote reference numbered k (1-based) the number numbers[k - 1].
void renumberFootnoteReferences(std::span<Block> blocks, const std::vector<int>& numbers);

}  // namespace wren::md
