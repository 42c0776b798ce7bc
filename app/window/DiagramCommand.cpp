/*
 * Fills the diagram cache synchronously, turning the main loop by hand until each requested
 * drawing has reported back.
 */
#include "app/window/DiagramCommand.h"

#include <gtk/gtk.h>

#include "app/window/DiagramRenderer.h"
#include "diagram/DiagramMarkup.h"
#include "markdown/Model.h"

namespace wren {

int drawDiagramsCommand(std::string_view text) {
  const std::vector<std::string> sources = diagramSources(md::Markdown::parse(text));
  if (sources.empty()) return 0;
  g_setenv("GTK_A11Y", "none", FALSE);
  if (!gtk_init_check()) return 1;
  // Counted in full before the first request, since a cached diagram reports back inside draw: 3
  // sources wait for 6.
  std::size_t waiting = sources.size() * 2;
  for (const std::string& source : sources) {
    for (const DiagramTheme theme : {DiagramTheme::light, DiagramTheme::dark}) {
      // Capturing the local by reference holds because the loop below outlasts the callbacks.
      DiagramRenderer::shared().draw(source, theme, [&waiting](const Diagram&) { --waiting; });
    }
  }
  // Every diagram ends within the renderer's limits: drawn, failed, or too large.
  while (waiting > 0) g_main_context_iteration(nullptr, TRUE);
  return 0;
}

}  // namespace wren
