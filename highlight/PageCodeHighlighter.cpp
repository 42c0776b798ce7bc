/*
 * Adapts highlightCode to the page renderer's hook: the returned callable turns each token into a
 * span with a CSS class, or gives no spans when highlightCode has no answer.
 */
#include "highlight/PageCodeHighlighter.h"

#include "highlight/CodeHighlighting.h"

namespace wren {

md::HTMLRenderer::CodeHighlighter pageCodeHighlighter() {
  return [](std::string_view language, std::string_view code) {
    std::vector<md::HTMLRenderer::CodeSpan> spans;
    if (const std::optional<std::vector<CodeToken>> tokens = highlightCode(language, code)) {
      spans.reserve(tokens->size());
      for (const CodeToken& token : *tokens) spans.push_back({token.start, token.length, codeStyleClass(token.style)});
    }
    return spans;
  };
}

}  // namespace wren
