#pragma once
// A whole text parsed into runs of document values. Large texts are cut into runs at lines
// where the block structure can restart, parsed by two threads; a run's result is used
// when the run before could stop where it starts.

#include <memory>
#include <string_view>
#include <vector>

#include "markdown/DocumentRun.h"

namespace wren::md {

// The runs that make up the text, in text order. With `parallel`, texts that allow it are
// parsed in runs; otherwise there is one.
std::vector<std::unique_ptr<DocumentRun>> parseRuns(std::string_view text, bool parallel);

}  // namespace wren::md
