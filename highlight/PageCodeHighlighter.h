#pragma once
// Highlighted fenced code on rendered pages: the renderer's hook, answered by
// highlightCode, with the hl-* classes that codeHighlightCSS colours.

#include "markdown/HTMLRenderer.h"

namespace wren {

md::HTMLRenderer::CodeHighlighter pageCodeHighlighter();

}  // namespace wren
