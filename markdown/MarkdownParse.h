#pragma once
// Markdown::parse with the size from which a document is parsed in runs partly on the
// helper thread (0: always, SIZE_MAX: never); tests compare the two ways.

#include <cstddef>
#include <memory>
#include <string_view>

#include "markdown/Model.h"

namespace wren::md {

// `text` stays valid while `owner` lives.
Markdown parseMarkdown(std::string_view text, std::shared_ptr<const void> owner, std::size_t parallelFromBytes);
// Parses a copy of `text`.
Markdown parseMarkdown(std::string_view text, std::size_t parallelFromBytes);

}  // namespace wren::md
