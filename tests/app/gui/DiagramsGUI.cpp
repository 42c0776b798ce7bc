// Mermaid fences in a real window under Xvfb: the page shows its text at once and each
// diagram as sanitised SVG once drawn, with no script in the page; errors above the
// source; too large or too slow diagrams said so; a drawing process that dies replaced; the
// sample of every kind of diagram (with WREN_SCREENSHOT_DIR, pictures of it light and dark).

#include <gtk/gtk.h>
#include <adwaita.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ReaderFixture.h"
#include "app/window/DiagramRenderer.h"

namespace wren {
namespace {

using DiagramsGUI = ReaderFixture;

constexpr int kDrawWait = 60000;  // the first diagram starts Mermaid, on a busy machine

bool waitLong(ReaderWindow& window, const std::string& script, const std::string& expected) {
  return runUntil([&] { return ReaderFixture::evaluate(window, script) == expected; }, kDrawWait);
}

TEST_F(DiagramsGUI, FlowchartShowsAsSanitisedSvgWithNoScript) {
  const std::string path = folder.file("Flow.md");
  ScratchFolder::write(path,
                       "# Flow\n\nText before.\n\n```mermaid\n---\ntitle: Order flow\n---\nflowchart LR\n"
                       "  A[Start] --> B{Paid?}\n  B -- yes --> C[Ship]\n"
                       "  click A href \"javascript:alert(1)\"\n"
                       "  E[\"<b>bold</b> <img src=x onerror=alert(1)>\"] --> A\n```\n\nText after.\n");
  ReaderWindow* window = open(path);
  ASSERT_NE(window, nullptr);
  // The text is there as the page loads, whether or not the picture is.
  EXPECT_EQ(evaluate(*window, "document.querySelector('article').innerText.includes('Text after.')"), "true");
  ASSERT_TRUE(waitLong(*window, "document.querySelectorAll('figure.diagram svg').length", "2"))
      << evaluate(*window, "document.querySelector('figure').outerHTML");
  const char* checks[][2] = {
      {"document.querySelectorAll('script').length", "0"},
      {"document.querySelectorAll('foreignObject, img, image, iframe').length", "0"},
      {"[...document.querySelectorAll('figure.diagram svg')].some(s => s.outerHTML.toLowerCase().includes('javascript'))",
       "false"},
      {"document.querySelectorAll('figure.diagram svg a[href], figure.diagram svg [*|href]:not([href^=\"#\"])').length",
       "0"},
      {"[...document.querySelectorAll('figure.diagram *')].some(e => [...e.attributes].some(a => a.name.startsWith('on')))",
       "false"},
      {"document.querySelector('figure.diagram').getAttribute('aria-label')", "Order flow"},
      {"document.querySelector('figure.diagram').getAttribute('role')", "img"},
      {"document.querySelector('figure.diagram-pending') === null", "true"},
      // Drawn as SVG text, the HTML of the label as its letters.
      {"document.querySelector('.diagram-light svg').textContent.includes('<img src')", "true"},
      {"getComputedStyle(document.querySelector('.diagram-dark')).display", "none"},
      // Scaled down to the column, never up.
      {"(() => { const s = document.querySelector('.diagram-light svg'); const a = document.querySelector('article');"
       " return s.getBoundingClientRect().width <= a.clientWidth; })()", "true"},
  };
  for (const auto& [script, expected] : checks) EXPECT_EQ(evaluate(*window, script), expected) << script;
  maybeSaveWindowPicture(window->window(), "diagrams-light.png");
  // The page's appearance picks the dark picture, live.
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_FORCE_DARK);
  EXPECT_TRUE(waitForScript(*window, "getComputedStyle(document.querySelector('.diagram-dark')).display", "block"));
  EXPECT_EQ(evaluate(*window, "getComputedStyle(document.querySelector('.diagram-light')).display"), "none");
  maybeSaveWindowPicture(window->window(), "diagrams-dark.png");
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_FORCE_LIGHT);
}

TEST_F(DiagramsGUI, FailuresShowAboveTheSource) {
  std::string edges = "flowchart TD\n";
  for (int i = 0; i < 600; ++i) edges += "  N" + std::to_string(i) + " --> N" + std::to_string(i + 1) + "\n";
  struct Case {
    const char* what;
    std::string source;
    std::string message;  // what the error line starts with
  };
  const Case cases[] = {
      {"parse error", "flowchart TD\n  A --> B --\n", "Parse error on line"},
      {"over the text size", "flowchart TD\n  A[" + std::string(60000, 'x') + "]\n", "Diagram too large to draw"},
      {"over the edge limit", edges, "Diagram too large to draw"},
      {"no diagram at all", "hello\n", "No diagram type detected"},
  };
  for (const Case& c : cases) {
    const std::string path = folder.file(std::string("Fail ") + c.what + ".md");
    ScratchFolder::write(path, "# Fail\n\n```mermaid\n" + c.source + "```\n");
    ReaderWindow* window = open(path);
    ASSERT_NE(window, nullptr) << c.what;
    EXPECT_TRUE(waitLong(*window, "document.querySelectorAll('figure.diagram-failed').length", "1")) << c.what;
    EXPECT_EQ(evaluate(*window, "document.querySelector('.diagram-error').textContent.startsWith(" +
                                    std::string("'") + c.message + "')"),
              "true")
        << c.what << ": " << evaluate(*window, "document.querySelector('.diagram-error').textContent");
    // The source follows as a code block, shown.
    EXPECT_EQ(evaluate(*window, "(() => { const e = document.querySelector('.diagram-error + pre.diagram-source code');"
                                " return e !== null && e.offsetHeight > 0 && e.textContent.startsWith('" +
                                    c.source.substr(0, 5) + "'); })()"),
              "true")
        << c.what;
    if (std::string_view(c.what) == "parse error") maybeSaveWindowPicture(window->window(), "diagram-error.png");
    app.controller().closeAll();
    runFor(100);
  }
}

// The source reaches Mermaid as a string argument: quotes, backslashes, backticks and
// script end tags in it are only text.
TEST_F(DiagramsGUI, SourceCannotBreakOutOfItsString) {
  const std::string path = folder.file("Quotes.md");
  ScratchFolder::write(path,
                       "```mermaid\nflowchart LR\n  A[\"x\\\"); window.broken = 1; (\\\"\"] --> B[\"`${window.broken = 2}`\"]\n"
                       "  B --> C[\"</script><script>window.broken = 3</script>\"]\n```\n");
  ReaderWindow* window = open(path);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitLong(*window, "document.querySelectorAll('figure.diagram svg, figure.diagram-failed').length > 0 ? 'done' : 'waiting'",
                       "done"));
  EXPECT_EQ(evaluate(*window, "document.querySelectorAll('script').length"), "0");
  EXPECT_EQ(evaluate(*window, "String(window.broken)"), "undefined");
}

TEST_F(DiagramsGUI, ADrawingProcessThatDiesIsReplaced) {
  const std::string first = folder.file("First.md");
  ScratchFolder::write(first, "```mermaid\nflowchart LR\n  P --> Q\n```\n");
  ReaderWindow* window = open(first);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitLong(*window, "document.querySelectorAll('figure.diagram svg').length", "2"));
  DiagramRenderer& renderer = DiagramRenderer::shared();
  const int started = renderer.processesStarted();
  renderer.stopProcess();
  runFor(500);
  const std::string second = folder.file("Second.md");
  ScratchFolder::write(second, "```mermaid\nflowchart LR\n  R --> S\n```\n\nThe page keeps its text.\n");
  ReaderWindow* next = open(second);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(waitLong(*next, "document.querySelectorAll('figure.diagram svg').length", "2"));
  EXPECT_EQ(renderer.processesStarted(), started + 1);
}

// A diagram still being drawn when its time is up: said to be too large, its source shown,
// its process replaced, and the next diagram drawn. The limit is shortened for the test;
// the diagram (400 edges, within Mermaid's limits) takes far longer than that to lay out.
TEST_F(DiagramsGUI, ADiagramOverTheTimeLimitGivesWayToTheNext) {
  std::string chain = "flowchart TD\n";
  for (int i = 0; i < 400; ++i) {
    chain += "  N" + std::to_string(i) + "[Step " + std::to_string(i) + "] --> N" + std::to_string(i + 1) + "\n";
  }
  DiagramRenderer& renderer = DiagramRenderer::shared();
  struct Restore {
    ~Restore() { DiagramRenderer::shared().setTimeLimit(kDiagramTimeLimitMilliseconds); }
  } restore;
  renderer.setTimeLimit(50);
  const int started = renderer.processesStarted();
  const std::string slow = folder.file("Slow.md");
  ScratchFolder::write(slow, "# Slow\n\n```mermaid\n" + chain + "```\n\nText after.\n");
  ReaderWindow* window = open(slow);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitLong(*window, "document.querySelectorAll('figure.diagram-failed').length", "1"));
  EXPECT_EQ(evaluate(*window, "document.querySelector('.diagram-error').textContent"), "Diagram too large to draw");
  EXPECT_EQ(evaluate(*window, "(() => { const e = document.querySelector('.diagram-error + pre.diagram-source code');"
                              " return e !== null && e.offsetHeight > 0 && e.textContent.includes('N399[Step 399] --> N400'); })()"),
            "true");
  renderer.setTimeLimit(kDiagramTimeLimitMilliseconds);
  const std::string next = folder.file("Next.md");
  ScratchFolder::write(next, "```mermaid\nflowchart LR\n  T --> U\n```\n");
  ReaderWindow* after = open(next);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(waitLong(*after, "document.querySelectorAll('figure.diagram svg').length", "2"));
  // The stuck process went: at least one more was started after the first.
  EXPECT_GE(renderer.processesStarted(), started + 2);
}

// The sample of every kind of diagram: each drawn in both themes, the syntax error said
// above its source, the one with a script link and HTML in a label drawn harmless.
TEST_F(DiagramsGUI, SampleOfEveryKind) {
  ReaderWindow* window = open(std::string(WREN_SOURCE_DIR) + "/tests/samples/diagrams.md");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitLong(*window, "document.querySelectorAll('figure.diagram-pending').length", "0"));
  const char* checks[][2] = {
      {"[...document.querySelectorAll('figure.diagram')].filter(f => f.querySelector('.diagram-light svg') &&"
       " f.querySelector('.diagram-dark svg')).length",
       "9"},
      {"document.querySelectorAll('figure.diagram-failed').length", "1"},
      {"document.querySelector('figure.diagram-failed .diagram-error').textContent.startsWith('Parse error on line')",
       "true"},
      {"[...document.querySelectorAll('figure.diagram svg')].map(s => s.getAttribute('aria-roledescription'))"
       ".filter((r, i, all) => all.indexOf(r) === i).length",
       "8"},  // two of them flowcharts
      {"document.querySelectorAll('script, foreignObject, img, image, iframe').length", "0"},
      {"[...document.querySelectorAll('figure.diagram svg')].some(s => s.outerHTML.toLowerCase().includes('javascript'))",
       "false"},
      {"document.querySelectorAll('figure.diagram svg [*|href]:not([href^=\"#\"])').length", "0"},
      {"[...document.querySelectorAll('figure.diagram *')].some(e => [...e.attributes].some(a => a.name.startsWith('on')))",
       "false"},
  };
  for (const auto& [script, expected] : checks) EXPECT_EQ(evaluate(*window, script), expected) << script;
  if (g_getenv("WREN_SCREENSHOT_DIR") == nullptr) return;
  const int sections = std::stoi(evaluate(*window, "document.querySelectorAll('h2').length"));
  for (const char* theme : {"light", "dark"}) {
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), std::string_view(theme) == "dark"
                                                                              ? ADW_COLOR_SCHEME_FORCE_DARK
                                                                              : ADW_COLOR_SCHEME_FORCE_LIGHT);
    EXPECT_TRUE(waitForScript(*window, "getComputedStyle(document.querySelector('.diagram-" + std::string(theme) +
                                           "')).display",
                              "block"));
    runFor(1000);  // the page repainted in its new colours
    for (int i = 0; i < sections; ++i) {
      evaluate(*window, "document.querySelectorAll('h2')[" + std::to_string(i) + "].scrollIntoView()");
      maybeSaveWindowPicture(window->window(), "sample-" + std::string(theme) + "-" + std::to_string(i + 1) + ".png");
    }
  }
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_FORCE_LIGHT);
}

}  // namespace
}  // namespace wren
