/*
 * Turns the text of a diagram fence into a figure, using what the cache holds for its source. Both
 * entry points look the source up in the light and the dark theme, and take it as finished once
 * both are there or either has failed. For an unfinished one the fence writer still returns a
 * figure, marked pending, while the other function returns nothing.
 */
#include "diagram/DiagramFences.h"

#include "diagram/DiagramMarkup.h"

namespace wren {

namespace {

struct Known {
  std::optional<Diagram> light;
  std::optional<Diagram> dark;
};

Known lookUp(DiagramCache& cache, std::string_view source) {
  Known known;
  if (source.size() > kDiagramSourceLimit) {
    // The cache is not asked at all here, so the dark slot stays empty.
    known.light = Diagram{};  // too large, unread
    return known;
  }
  known.light = cache.find(source, DiagramTheme::light);
  known.dark = cache.find(source, DiagramTheme::dark);
  return known;
}

std::string figureOf(const Known& known, std::string_view source, bool pending) {
  const std::string key = diagramKey(source);
  DiagramFigure figure;
  figure.key = key;
  figure.source = source;
  // The figure only points into `known`, which must outlive it.
  figure.light = known.light ? &*known.light : nullptr;
  figure.dark = known.dark ? &*known.dark : nullptr;
  figure.pending = pending;
  return diagramFigureHTML(figure);
}

bool failed(const std::optional<Diagram>& d) { return d && d->outcome != Diagram::Outcome::drawn; }

}  // namespace

md::HTMLRenderer::FenceWriter diagramFenceWriter(DiagramCache& cache) {
  // The cache is captured by reference and must outlive the returned writer.
  return [&cache](std::string_view language, std::string_view code) -> std::optional<std::string> {
    if (!isDiagramFence(language)) return std::nullopt;
    const Known known = lookUp(cache, code);
    const bool done = (known.light && known.dark) || failed(known.light) || failed(known.dark);
    return figureOf(known, code, !done);
  };
}

std::optional<std::string> finishedDiagramFigure(DiagramCache& cache, std::string_view source) {
  const Known known = lookUp(cache, source);
  if (!((known.light && known.dark) || failed(known.light) || failed(known.dark))) return std::nullopt;
  return figureOf(known, source, false);
}

}  // namespace wren
