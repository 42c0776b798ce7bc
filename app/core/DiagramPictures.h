#pragma once
// Drawn diagrams as Word and Rich Text take them: PNG pictures of what the diagram cache
// holds; fences it lacks stay code.

#include "export/PictureRule.h"

namespace wren {

// Pictures of the light drawings, as data: URLs of PNG pictures.
FencePictureRule diagramPictures();

}  // namespace wren
