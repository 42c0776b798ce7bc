#pragma once
// The fence writer of pages written once and for all (--to html|page): no placeholders,
// only what the diagram cache holds; fences it lacks stay code. Apart from the exports'
// pictures (DiagramPictures.h), so that the headless program loads no picture library.

#include "markdown/HTMLRenderer.h"

namespace wren {

// Fences with a drawn diagram (or a failure) written as figures: both drawings for a
// complete page whose style sheet picks one, only the light one for a fragment.
md::HTMLRenderer::FenceWriter finishedDiagramWriter(bool bothThemes);

}  // namespace wren
