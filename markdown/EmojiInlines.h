#pragma once
// Emoji shortcodes (`:tada:`) in a list of inline values being built.

#include <cstddef>
#include <vector>

#include "markdown/Arena.h"
#include "markdown/Model.h"

namespace wren::md {

// Replaces the shortcodes in the text values from `from` on by their emoji. Only text
// values change: code, raw HTML and autolinks (links hold their text as children, which
// are done as their own list) keep their colons.
void replaceShortcodes(std::vector<Inline>& values, std::size_t from, Arena& arena);

}  // namespace wren::md
