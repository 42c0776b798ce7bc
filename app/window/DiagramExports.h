#pragma once
// Drawn diagrams in the Word and Rich Text exports: each ```mermaid fence as a PNG picture
// of its light drawing, once every diagram of the document has been drawn.

#include <functional>

#include "app/core/DiagramPictures.h"
#include "markdown/Model.h"

namespace wren {

// Runs `then` on the main loop once every diagram of the document is drawn or has failed
// (at once when there are none; the renderer's time limit bounds the wait).
void whenDiagramsDrawn(const md::Markdown& document, std::function<void()> then);

}  // namespace wren
