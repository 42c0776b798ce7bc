// Long documents of unusual shapes shown a piece at a time, in a real window under Xvfb:
// one block larger than a piece, a table of 100,000 rows, 200,000 headings. Each one's
// first text shows, its end is reached and find counts its last words; nothing is lost.
// Then the page changing under the view: reloads while pieces are being filled, a file
// that grows while open, and zoom and resizing that change every piece's height.

#include <gtest/gtest.h>

#include <string>

#include "ReaderFixture.h"
#include "app/core/PagePieces.h"
#include "app/window/PreviewFind.h"
#include "app/window/PreviewPieces.h"

namespace wren {
namespace {

constexpr const char* kLastWords = "the very last words";

struct Shape {
  const char* name;
  std::string (*text)();
};

std::string oneLongParagraph() {
  std::string text = "# One paragraph\n\n";
  while (text.size() < 3'000'000) text += "words of a paragraph that never ends ";
  return text + kLastWords + "\n";
}

// A table comes in runs of rows, each a piece.
std::string longTable() {
  std::string text = "# A table\n\n| Row | Name | Value |\n|---:|:---|---:|\n";
  for (int i = 1; i <= 100'000; ++i) text += "| " + std::to_string(i) + " | row name | " + std::to_string(i * 7) + " |\n";
  return text + "| last | " + kLastWords + " | end |\n";
}

std::string manyHeadings() {
  std::string text;
  for (int i = 1; i <= 200'000; ++i) text += "## H" + std::to_string(i) + "\n";
  return text + "\n" + kLastWords + "\n";
}

const Shape kShapes[] = {
    {"OneParagraphLargerThanAPiece", oneLongParagraph},
    {"ATableOf100000Rows", longTable},
    {"200000Headings", manyHeadings},
};

class PiecesBadInputGUI : public ReaderFixture, public testing::WithParamInterface<Shape> {
 protected:
  ReaderWindow* openText(const std::string& text) {
    EXPECT_TRUE(showsInPieces(text.size()));
    ScratchFolder::write(document, text);
    ReaderWindow* window = open(document);
    if (window != nullptr) gtk_window_present(window->window());
    return window;
  }
  static std::string lastWordsInView() {
    return "(() => { const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
           " for (let n = w.nextNode(); n; n = w.nextNode()) {"
           "  const at = n.data.indexOf('the very last words'); if (at < 0) continue;"
           "  const r = document.createRange(); r.setStart(n, at); r.setEnd(n, at + 19);"
           "  const b = r.getBoundingClientRect();"
           "  return String(b.top >= -1 && b.bottom <= innerHeight + 1); }"
           " return 'missing'; })()";
  }
  static void toTheEnd(ReaderWindow& window) {
    evaluate(window, "window.scrollTo(0, document.documentElement.scrollHeight); 'moved'");
  }
};

TEST_P(PiecesBadInputGUI, TheFirstTextTheEndAndFindReachTheLastWords) {
  ReaderWindow* window = openText(GetParam().text());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(evaluate(*window, "String(document.querySelector('article[data-pieces]') !== null)"), "true");
  EXPECT_NE(evaluate(*window, "document.querySelector('article').textContent.trim().slice(0, 5)"), "");
  // The scroll bar dragged to the end, again once the heights there are measured.
  toTheEnd(*window);
  EXPECT_TRUE(runUntil([&] {
    toTheEnd(*window);
    return evaluate(*window, lastWordsInView()) == "true";
  }, 20000)) << evaluate(*window, lastWordsInView());

  evaluate(*window, "window.scrollTo(0, 0); 'moved'");
  PreviewFind& find = window->previewFind();
  const unsigned before = find.searchesFinished();
  find.setQuery(kLastWords);
  find.findNext();
  ASSERT_TRUE(runUntil([&] { return find.searchesFinished() > before; }, 60000));
  EXPECT_EQ(find.matchCount(), 1u);
  EXPECT_TRUE(waitForScript(*window, "String(getSelection())", kLastWords));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PiecesBadInputGUI, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

using PiecesChangingGUI = PiecesBadInputGUI;

std::string sections(int count, const std::string& last) {
  std::string text = "# Sections\n\n";
  for (int i = 1; i <= count; ++i) {
    text += "## Section " + std::to_string(i) + "\n\nParagraph " + std::to_string(i) +
            " of a document long enough to come in pieces, with *some* words.\n\n";
  }
  return text + last + "\n";
}

TEST_F(PiecesChangingGUI, ReloadsWhilePiecesAreFilledAndAGrowingFileEndWithTheLastText) {
  ReaderWindow* window = openText(sections(8000, "The first ending."));
  ASSERT_NE(window, nullptr);
  // The file grows, and reloads come while the view moves and pieces are asked for.
  std::string text = sections(8000, "");
  for (int round = 1; round <= 6; ++round) {
    evaluate(*window, "window.scrollTo(0, document.documentElement.scrollHeight * " + std::to_string(round) +
                          " / 7); 'moved'");
    text += "Added paragraph " + std::to_string(round) + ".\n\n";
    ScratchFolder::write(document, text + (round == 6 ? std::string(kLastWords) + "\n" : ""));
    window->reload(false);
    runFor(150);
  }
  bool loaded = false;
  window->whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 30000));
  toTheEnd(*window);
  EXPECT_TRUE(runUntil([&] {
    toTheEnd(*window);
    return evaluate(*window, lastWordsInView()) == "true";
  }, 20000)) << evaluate(*window, lastWordsInView());
  EXPECT_EQ(evaluate(*window, "String(document.body.textContent.includes('The first ending'))"), "false");
  EXPECT_TRUE(waitForScript(*window, "String(document.body.textContent.includes('Added paragraph 5.'))", "true"));
}

TEST_F(PiecesChangingGUI, ZoomKeepsThePlaceAndZoomAndResizingKeepTheEndReachable) {
  ReaderWindow* window = openText(sections(8000, kLastWords));
  ASSERT_NE(window, nullptr);
  window->preview().pieces().revealAnchor("section-4000");
  const std::string headingInView =
      "(() => { const h = document.getElementById('section-4000'); if (!h) return 'missing';"
      " const r = h.getBoundingClientRect(); return String(r.top >= -1 && r.bottom <= innerHeight + 1); })()";
  ASSERT_TRUE(waitForScript(*window, headingInView, "true"));
  // Every piece's height changes with the zoom: the heading stays in view.
  window->applyZoom(1.6);
  EXPECT_TRUE(waitForScript(*window, headingInView, "true")) << evaluate(*window, headingInView);
  // And with the width: the end is still where the page ends.
  gtk_window_set_default_size(window->window(), 600, 700);
  runFor(500);
  toTheEnd(*window);
  EXPECT_TRUE(runUntil([&] {
    toTheEnd(*window);
    return evaluate(*window, lastWordsInView()) == "true";
  }, 20000)) << evaluate(*window, lastWordsInView());
  window->applyZoom(1.0);
}

}  // namespace
}  // namespace wren
