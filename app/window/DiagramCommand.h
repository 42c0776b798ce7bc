#pragma once
// Drawing a document's diagrams for the command line's exports (--to docx|rtf|html|page):
// the diagrams go into the cache, where the exports find them.

#include <string_view>

namespace wren {

// Draws every ```mermaid diagram of the Markdown text, in both themes. 0 once all are drawn
// or have failed; 1 when no display can be opened, and nothing is drawn.
int drawDiagramsCommand(std::string_view text);

}  // namespace wren
