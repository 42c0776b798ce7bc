/*
 * Turns a diagram fence into an embedded picture by taking its light drawing from the page cache,
 * converting it to PNG and encoding that as base64; a failure at either step returns nothing.
 */
#include "app/core/DiagramPictures.h"

#include <glib.h>

#include "app/core/PreviewPage.h"
#include "diagram/DiagramMarkup.h"
#include "diagram/DiagramPicture.h"

namespace wren {

FencePictureRule diagramPictures() {
  return [](std::string_view language, std::string_view code) -> std::optional<FencePicture> {
    if (!isDiagramFence(language)) return std::nullopt;
    const std::optional<Diagram> diagram = pageDiagramCache().find(code, DiagramTheme::light);
    if (!diagram) return std::nullopt;
    const std::optional<std::string> png = diagramPng(*diagram);
    if (!png) return std::nullopt;
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png->data()), png->size());
    FencePicture picture{std::string("data:image/png;base64,") + encoded, diagram->label};
    // GLib allocated the text; the picture already holds a copy.
    g_free(encoded);
    return picture;
  };
}

}  // namespace wren
