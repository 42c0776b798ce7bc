/*
 * Counts down one light drawing per diagram source and runs the continuation at zero.
 */
#include "app/window/DiagramExports.h"

#include <glib.h>

#include <memory>

#include "app/core/PreviewPage.h"
#include "app/window/DiagramRenderer.h"
#include "diagram/DiagramMarkup.h"

namespace wren {

void whenDiagramsDrawn(const md::Markdown& document, std::function<void()> then) {
  const std::vector<std::string> sources = diagramSources(document);
  if (sources.empty()) {
    then();
    return;
  }
  // Shared by the callbacks, which may run after this function has returned. Starting at the full
  // count keeps cached diagrams, answered at once, from reaching zero early.
  auto waiting = std::make_shared<std::size_t>(sources.size());
  auto done = std::make_shared<std::function<void()>>(std::move(then));
  for (const std::string& source : sources) {
    DiagramRenderer::shared().draw(source, DiagramTheme::light, [waiting, done](const Diagram&) {
      if (--*waiting == 0) (*done)();
    });
  }
}

}  // namespace wren
