// What pages write for ```mermaid fences, and which fences a document has.

#include <gtest/gtest.h>

#include "diagram/DiagramMarkup.h"
#include "markdown/HTMLRenderer.h"

namespace wren {
namespace {

TEST(DiagramSources, InDocumentOrderOnceEach) {
  // Fences count inside quotes, list items and footnotes too. The second A is left out as a
  // repeat, and D comes after E although its footnote stands earlier, because footnote text
  // follows the body. The capital in Mermaid makes it another language.
  const md::Markdown document = md::Markdown::parse(
      "```mermaid\nA\n```\n\n> ```mermaid\n> B\n> ```\n\n- item\n\n  ```mermaid\n  C\n  ```\n\n"
      "```mermaid\nA\n```\n\n```Mermaid\nnot one\n```\n\n```python\nx\n```\n\nText[^1].\n\n"
      "[^1]: ```mermaid\n    D\n    ```\n\n```mermaid\nE\n```\n");
  EXPECT_EQ(diagramSources(document), (std::vector<std::string>{"A\n", "B\n", "C\n", "E\n", "D\n"}));
}

TEST(DiagramMessages, ShortenMermaidsParseErrors) {
  // The excerpt and the line with the caret are dropped; the first line and the Expecting line are
  // joined by a space.
  EXPECT_EQ(shortDiagramMessage("Parse error on line 3:\n...hart LR A --> B --\n---------------------^\n"
                                "Expecting 'STR', 'MD_STR', got '1'"),
            "Parse error on line 3: Expecting 'STR', 'MD_STR', got '1'");
  EXPECT_EQ(shortDiagramMessage("No diagram type detected matching given configuration for text: hello"),
            "No diagram type detected matching given configuration for text: hello");
  // White space alone leaves nothing to show, so a fixed sentence is used.
  EXPECT_EQ(shortDiagramMessage("\n \n"), "The diagram has an error.");
  // 402 bytes must come out below 310, the three-byte ellipsis included.
  const std::string longer = shortDiagramMessage(std::string(400, 'x') + "\xC3\xA9");
  EXPECT_LT(longer.size(), 310u);
  EXPECT_TRUE(longer.ends_with("\xE2\x80\xA6"));
  EXPECT_EQ(diagramKindName("sequence"), "Sequence diagram");
  // A title counts only between the --- lines. A blank line before them, other keys and quotes
  // around the value are allowed for, while a title line in the diagram's own text gives an empty
  // string.
  EXPECT_EQ(diagramSourceTitle("---\ntitle: Order flow\n---\nflowchart LR\n"), "Order flow");
  EXPECT_EQ(diagramSourceTitle("\n---\nconfig:\n  theme: base\ntitle: \"Quoted\"\n---\ngraph TD\n"), "Quoted");
  EXPECT_EQ(diagramSourceTitle("flowchart LR\ntitle: not front matter\n"), "");
  EXPECT_EQ(diagramKindName("whatever"), "Diagram");
}

// The size stays at its default, as the figure's markup does not use it.
Diagram drawn(const char* svg, const char* label) {
  Diagram d;
  d.outcome = Diagram::Outcome::drawn;
  d.svg = svg;
  d.label = label;
  return d;
}

TEST(DiagramFigures, PlaceholderPicturesAndFailures) {
  const Diagram light = drawn("<svg id=\"l\"/>", "Order \"flow\"");
  const Diagram dark = drawn("<svg id=\"d\"/>", "Order \"flow\"");
  // Pending: the source stays as a quiet placeholder, and the page can find the figure.
  EXPECT_EQ(diagramFigureHTML({.key = "k1", .source = "A --> <B>", .pending = true}),
            "<figure class=\"diagram diagram-pending\" data-diagram=\"k1\" role=\"img\" aria-label=\"Diagram\">"
            "<pre class=\"diagram-source\"><code class=\"language-mermaid\">A --&gt; &lt;B&gt;</code></pre></figure>");
  // The label is escaped for the attribute, but the SVG goes in as it is, quotes and all, so it
  // has to be sanitised before it gets here.
  EXPECT_EQ(diagramFigureHTML({.key = "k1", .source = "S", .light = &light, .dark = &dark}),
            "<figure class=\"diagram diagram-has-light diagram-has-dark\" data-diagram=\"k1\" role=\"img\" "
            "aria-label=\"Order &quot;flow&quot;\"><div class=\"diagram-light\"><svg id=\"l\"/></div>"
            "<div class=\"diagram-dark\"><svg id=\"d\"/></div><pre class=\"diagram-source\"><code "
            "class=\"language-mermaid\">S</code></pre></figure>");
  // A fragment for elsewhere: the light picture alone.
  EXPECT_EQ(diagramFigureHTML({.source = "S", .light = &light, .keepSource = false}),
            "<figure class=\"diagram diagram-has-light\" role=\"img\" aria-label=\"Order &quot;flow&quot;\">"
            "<div class=\"diagram-light\"><svg id=\"l\"/></div></figure>");
  Diagram error;
  error.outcome = Diagram::Outcome::syntaxError;
  error.message = "Parse error on line 1: <x>";
  // One failed theme decides the whole figure: the dark picture is given but left out, and the
  // message takes its place, escaped because it can hold markup characters.
  EXPECT_EQ(diagramFigureHTML({.key = "k2", .source = "bad", .light = &error, .dark = &dark}),
            "<figure class=\"diagram diagram-failed\" data-diagram=\"k2\"><p class=\"diagram-error\">Parse error on "
            "line 1: &lt;x&gt;</p><pre class=\"diagram-source\"><code class=\"language-mermaid\">bad</code></pre></figure>");
  // A default Diagram already means too large to draw, so no outcome is set.
  Diagram large;
  EXPECT_NE(diagramFigureHTML({.source = "big", .dark = &large}).find(">Diagram too large to draw</p>"), std::string::npos);
}

// The renderer hands diagram fences to the page's writer, and other fences stay code.
TEST(DiagramFigures, RendererTakesTheFigure) {
  // nullopt hands the fence back to the renderer, which writes its usual code block for js. A
  // returned string is taken as finished HTML and not escaped again; the renderer only adds a line
  // break after it.
  md::HTMLRenderer renderer({}, {}, [](std::string_view language, std::string_view code) -> std::optional<std::string> {
    if (!isDiagramFence(language)) return std::nullopt;
    return diagramFigureHTML({.key = "k", .source = code, .pending = true});
  });
  const std::string html = renderer.render(md::Markdown::parse("```mermaid\nA\n```\n\n```js\nB\n```\n"));
  EXPECT_EQ(html,
            "<figure class=\"diagram diagram-pending\" data-diagram=\"k\" role=\"img\" aria-label=\"Diagram\"><pre "
            "class=\"diagram-source\"><code class=\"language-mermaid\">A\n</code></pre></figure>\n"
            "<pre><code class=\"language-js\">B\n</code></pre>\n");
}

}  // namespace
}  // namespace wren
