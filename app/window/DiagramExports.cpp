#include "app/window/DiagramExports.h"

#include <glib.h>

#include <memory>

#include "app/core/PreviewPage.h"
#include "app/window/DiagramRenderer.h"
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
    g_free(encoded);
    return picture;
  };
}

void whenDiagramsDrawn(const md::Markdown& document, std::function<void()> then) {
  const std::vector<std::string> sources = diagramSources(document);
  if (sources.empty()) {
    then();
    return;
  }
  auto waiting = std::make_shared<std::size_t>(sources.size());
  auto done = std::make_shared<std::function<void()>>(std::move(then));
  for (const std::string& source : sources) {
    DiagramRenderer::shared().draw(source, DiagramTheme::light, [waiting, done](const Diagram&) {
      if (--*waiting == 0) (*done)();
    });
  }
}

}  // namespace wren
