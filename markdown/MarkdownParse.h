#pragma once
// Markdown::parse with the size from which a document is parsed and converted partly on
// the helper thread (0: always, SIZE_MAX: never); tests compare the two ways.

#include <cstddef>
#include <string_view>

#include "markdown/Model.h"

namespace wren::md {

Markdown parseMarkdown(std::string_view text, std::size_t parallelFromBytes);

}  // namespace wren::md
