#pragma once
// Footnote numbers of a document parsed in runs. Each run numbered its references in its
// own order of labels; the document numbers them by first reference in document order,
// then in the footnotes themselves, in the order they are numbered.

#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "markdown/Arena.h"
#include "markdown/DocumentRun.h"
#include "markdown/Model.h"

namespace wren::md {

// Blocks and the run that parsed them.
struct RunBlocks {
  Blocks blocks;
  const DocumentRun* run = nullptr;
};

// Renumbers every footnote reference of `text` and of the definitions it reaches, and
// returns those footnotes in number order, stored in `arena`.
List<Footnote> numberFootnotes(std::span<const RunBlocks> text,
                               const std::unordered_map<std::string_view, RunBlocks>& definitions, Arena& arena);

}  // namespace wren::md
