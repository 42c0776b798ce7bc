#pragma once
// How the preview, PDF and the command line render a document's page: highlighted code,
// and the page's style sheet with the colours of that code, light and dark.

#include <string>

#include "markdown/HTMLRenderer.h"

namespace wren {

std::string previewCSS();

md::HTMLRenderer previewRenderer(md::HTMLRenderer::ImageSource imageSource = {});

}  // namespace wren
