#pragma once
// Drawn diagrams as the exports take them: PNG pictures for Word and Rich Text, and the
// fence writer of pages written once and for all (--to html|page), which has no
// placeholders. Both use what the diagram cache holds; fences it lacks stay code.

#include "export/PictureRule.h"
#include "markdown/HTMLRenderer.h"

namespace wren {

// Pictures of the light drawings, as data: URLs of PNG pictures.
FencePictureRule diagramPictures();

// Fences with a drawn diagram (or a failure) written as figures: both drawings for a
// complete page whose style sheet picks one, only the light one for a fragment.
md::HTMLRenderer::FenceWriter finishedDiagramWriter(bool bothThemes);

}  // namespace wren
