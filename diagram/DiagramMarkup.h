#pragma once
// What pages write for a ```mermaid fence: its pictures in a figure sized to the column, a
// quiet placeholder while they are drawn, or the failure above the source. The page's style
// sheet shows the picture of its appearance (markdown/PreviewStyle.cpp).

#include <string>
#include <string_view>
#include <vector>

#include "diagram/Diagram.h"
#include "markdown/Model.h"

namespace wren {

inline constexpr std::string_view kDiagramTooLarge = "Diagram too large to draw";
// Longer sources are refused unread, as Mermaid's own limit would.
inline constexpr std::size_t kDiagramSourceLimit = 50000;

// Whether a fence's language asks for a diagram.
bool isDiagramFence(std::string_view language);

// The distinct sources of the document's diagram fences, in document order, footnotes last.
std::vector<std::string> diagramSources(const md::Markdown& document);

// The title of a diagram's front matter ("---\ntitle: Order flow\n---"), which Mermaid draws
// as text but does not make the picture's accessible title; "" without.
std::string diagramSourceTitle(std::string_view source);

// Mermaid's error message in a line: its first line and the one that says what was expected,
// at most a few hundred bytes.
std::string shortDiagramMessage(std::string_view message);

// The accessible name of a diagram that has no title of its own, from the kind Mermaid
// gives it (aria-roledescription): "Flowchart", "Sequence diagram", ... or "Diagram".
std::string diagramKindName(std::string_view roleDescription);

struct DiagramFigure {
  std::string_view key;  // the page's handle on the fence (data-diagram); empty for none
  std::string_view source;
  const Diagram* light = nullptr;
  const Diagram* dark = nullptr;
  bool pending = false;      // pictures are still being drawn
  bool keepSource = true;    // the source stays in the figure, shown when no picture fits
};

// The figure of one fence. A failure in either theme shows as the failure.
std::string diagramFigureHTML(const DiagramFigure& figure);

}  // namespace wren
