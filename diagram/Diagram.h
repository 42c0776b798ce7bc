#pragma once
// A diagram of a ```mermaid fence as drawn in one theme: its picture, or why there is none.

#include <string>
#include <string_view>

namespace wren {

// Mermaid's themes the reader draws with: `default` on light pages and on paper, `dark` on
// dark pages.
enum class DiagramTheme { light, dark };

inline std::string_view mermaidThemeName(DiagramTheme theme) { return theme == DiagramTheme::dark ? "dark" : "default"; }

struct Diagram {
  enum class Outcome {
    drawn,        // svg, label, width, height
    syntaxError,  // message: Mermaid's, shortened
    tooLarge,     // over the time or the limits, or the drawing process died
  };
  Outcome outcome = Outcome::tooLarge;
  std::string svg;      // sanitised: safe to put into a page as it is
  std::string label;    // the accessible name: the diagram's title, else its kind
  std::string message;  // of a syntax error
  double width = 0;     // CSS pixels, as Mermaid laid it out
  double height = 0;
};

}  // namespace wren
