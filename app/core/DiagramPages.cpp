/*
 * Builds a fence writer that looks each diagram fence up in the shared page cache and turns what
 * it finds into figure markup, drawing nothing itself.
 */
#include "app/core/DiagramPages.h"

#include "app/core/PreviewPage.h"
#include "diagram/DiagramMarkup.h"

namespace wren {

md::HTMLRenderer::FenceWriter finishedDiagramWriter(bool bothThemes) {
  return [bothThemes](std::string_view language, std::string_view code) -> std::optional<std::string> {
    if (!isDiagramFence(language)) return std::nullopt;
    DiagramCache& cache = pageDiagramCache();
    const std::optional<Diagram> light = cache.find(code, DiagramTheme::light);
    const std::optional<Diagram> dark = bothThemes ? cache.find(code, DiagramTheme::dark) : std::nullopt;
    // A missing dark drawing matters only when the light one was drawn; any other light outcome
    // makes a figure by itself, with `dark` null.
    if (!light || (bothThemes && !dark && light->outcome == Diagram::Outcome::drawn)) return std::nullopt;
    const std::string key = diagramKey(code);
    DiagramFigure figure;
    figure.key = key;
    figure.source = code;
    // Points into the local optionals, which outlive the diagramFigureHTML call.
    figure.light = &*light;
    figure.dark = dark ? &*dark : nullptr;
    // A fragment has no style sheet to hide the source under the picture.
    figure.keepSource = bothThemes;
    return diagramFigureHTML(figure);
  };
}

}  // namespace wren
