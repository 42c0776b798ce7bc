#pragma once
// The fences of a preview page that draws diagrams: each ```mermaid fence written as its
// cached pictures, or as a placeholder that the window fills in once they are drawn.

#include "diagram/DiagramCache.h"
#include "markdown/HTMLRenderer.h"

namespace wren {

md::HTMLRenderer::FenceWriter diagramFenceWriter(DiagramCache& cache);

// The figure of a fence whose pictures are known in both themes (or that failed), for the
// page to take in place of its placeholder; nothing while one is still missing.
std::optional<std::string> finishedDiagramFigure(DiagramCache& cache, std::string_view source);

}  // namespace wren
