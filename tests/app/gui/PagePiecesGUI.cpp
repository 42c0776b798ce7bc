// A long document in a real window under Xvfb, shown a piece at a time: the page the view
// loads holds the first screen and empty placeholders; the end of the page, an anchor, a
// link, the outline and find all reach text far down, its piece filled first; find counts
// every match of the whole document; a reload keeps the place; printing has every piece.

#include <gtest/gtest.h>
#include <poppler.h>

#include <string>

#include "ReaderFixture.h"
#include "app/core/PagePieces.h"
#include "app/window/PreviewPieces.h"

namespace wren {
namespace {

// `sections` sections of a heading, a paragraph, a list, a table and a code block; a link
// at the top to the last section, and a phrase found nowhere else in the last one.
std::string longText(int sections) {
  std::string text = "# Long document\n\n[To the last section](#the-last-section)\n\n";
  for (int i = 1; i <= sections; ++i) {
    const std::string n = std::to_string(i);
    text += i == sections ? "## The last section\n\n" : "## Section " + n + "\n\n";
    text += i == sections ? "A needle far below, in the last words.\n\n"
                          : "Paragraph " + n + " with *emphasis* and a [link](https://example.org/" + n + ").\n\n";
    text += "- first item " + n + "\n- second item\n  - nested item " + n + "\n\n";
    text += "| Name | Value |\n|:-----|------:|\n| alpha | " + n + " |\n\n";
    text += "```\nwork(" + n + ");\n```\n\n";
  }
  return text;
}

constexpr int kSections = 12000;  // about 1.7 MB of text, 3 MB of page

class PagePiecesGUI : public ReaderFixture {
 protected:
  ReaderWindow* openLong() {
    const std::string text = longText(kSections);
    EXPECT_TRUE(showsInPieces(text.size()));
    ScratchFolder::write(document, text);
    ReaderWindow* window = open(document);
    if (window == nullptr) return nullptr;
    gtk_window_present(window->window());
    EXPECT_EQ(evaluate(*window, "String(document.querySelector('article[data-pieces]') !== null)"), "true");
    return window;
  }

  // Whether the element the script finds is within the view.
  static std::string inView(const std::string& element) {
    return "(() => { const e = " + element +
           "; if (!e) return 'missing'; const r = e.getBoundingClientRect();"
           " return String(r.top >= -1 && r.bottom <= window.innerHeight + 1); })()";
  }
  static std::string needle() {
    return inView("[...document.querySelectorAll('p')].find(p => p.textContent.includes('needle far below'))");
  }
  static std::string filledPieces() {
    return "String([...document.querySelectorAll('article > .page-piece')].filter(p => p.childElementCount > 0)"
           ".length)";
  }
};

TEST_F(PagePiecesGUI, TheFirstScreenComesFilledAndTheRestEmpty) {
  ReaderWindow* window = openLong();
  ASSERT_NE(window, nullptr);
  const int pieces = std::stoi(evaluate(*window, "String(document.querySelectorAll('article > .page-piece').length)"));
  EXPECT_GT(pieces, 40);
  // The view filled what is near it; the page holds only a few pieces' content.
  runFor(500);
  const int filled = std::stoi(evaluate(*window, filledPieces()));
  EXPECT_GE(filled, 1);
  EXPECT_LT(filled, pieces / 4);
  EXPECT_EQ(evaluate(*window, "document.querySelector('h1').textContent"), "Long document");
  // The page's height is about that of the whole document: the scroll bar tells the truth.
  EXPECT_GT(std::stod(evaluate(*window, "String(document.documentElement.scrollHeight)")), 200000.0);
  maybeSaveWindowPicture(window->window(), "pieces-top.png");
}

TEST_F(PagePiecesGUI, TheEndAnAnchorALinkAndTheOutlineReachTheLastParagraph) {
  ReaderWindow* window = openLong();
  ASSERT_NE(window, nullptr);
  // The scroll bar dragged to the end.
  evaluate(*window, "window.scrollTo(0, document.documentElement.scrollHeight); 'moved'");
  EXPECT_TRUE(waitForScript(*window, needle(), "true")) << evaluate(*window, needle());
  maybeSaveWindowPicture(window->window(), "pieces-end.png");
  // Far behind the view, the first pieces were emptied again.
  EXPECT_TRUE(waitForScript(*window, "String(document.querySelector('h1') === null)", "true"));

  // Go to Heading and the outline, to a heading in the middle.
  evaluate(*window, "window.scrollTo(0, 0); 'moved'");
  window->preview().pieces().revealAnchor("section-6000");
  EXPECT_TRUE(waitForScript(
      *window, "String(Math.abs(document.getElementById('section-6000').getBoundingClientRect().top) < 2)", "true"));
  EXPECT_TRUE(runUntil([&] { return window->outline().selectedAnchor() == "section-6000"; }, 5000))
      << window->outline().selectedAnchor();
  maybeSaveWindowPicture(window->window(), "pieces-middle.png");

  // A link in the page, from the top.
  evaluate(*window, "window.scrollTo(0, 0); 'moved'");
  EXPECT_TRUE(waitForScript(*window, "String(document.querySelector('a[href=\"#the-last-section\"]') !== null)",
                            "true"));
  evaluate(*window, "document.querySelector('a[href=\"#the-last-section\"]').click(); 'clicked'");
  EXPECT_TRUE(waitForScript(*window, inView("document.getElementById('the-last-section')"), "true"));
}

TEST_F(PagePiecesGUI, AScrollFasterThanPiecesArriveEndsWithTheViewFilledAndLittleElse) {
  ReaderWindow* window = openLong();
  ASSERT_NE(window, nullptr);
  // A new place every frame, top to bottom and back to the middle: pieces asked for arrive
  // when the view has moved on.
  evaluate(*window,
           "(() => { let step = 0; const frame = () => {"
           " const end = document.documentElement.scrollHeight - innerHeight;"
           " scrollTo(0, step <= 60 ? end * step / 60 : end / 2);"
           " if (++step <= 61) requestAnimationFrame(frame); else window.wrenFastScrollDone = true; };"
           " requestAnimationFrame(frame); return 'started'; })()");
  ASSERT_TRUE(waitForScript(*window, "String(window.wrenFastScrollDone === true)", "true"));
  const std::string viewFilled =
      "String([...document.querySelectorAll('article > .page-piece')].filter(p => {"
      " const r = p.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight; })"
      ".every(p => p.childElementCount > 0))";
  EXPECT_TRUE(waitForScript(*window, viewFilled, "true"));
  // Pieces put in on the way were emptied again, far behind the view.
  const std::string farFilled =
      "String([...document.querySelectorAll('article > .page-piece')].filter(p => {"
      " const r = p.getBoundingClientRect(); return p.childElementCount > 0 &&"
      " (r.bottom < -8 * innerHeight || r.top > 9 * innerHeight); }).length)";
  EXPECT_TRUE(waitForScript(*window, farFilled, "0")) << evaluate(*window, farFilled);
  const int pieces = std::stoi(evaluate(*window, "String(document.querySelectorAll('article > .page-piece').length)"));
  EXPECT_LT(std::stoi(evaluate(*window, filledPieces())), pieces / 4);
}

TEST_F(PagePiecesGUI, FindCountsEveryMatchAndShowsEachOne) {
  ReaderWindow* window = openLong();
  ASSERT_NE(window, nullptr);
  PreviewFind& find = window->previewFind();
  unsigned before = find.searchesFinished();
  find.setQuery("needle far below");
  find.findNext();
  ASSERT_TRUE(runUntil([&] { return find.searchesFinished() > before; }, 60000));
  EXPECT_EQ(find.matchCount(), 1u);
  EXPECT_TRUE(waitForScript(*window, needle(), "true"));
  EXPECT_EQ(evaluate(*window, "String(getSelection())"), "needle far below");

  // Every section's paragraph, counted over pieces never shown; then the next match.
  before = find.searchesFinished();
  // Find begins where the reader is: at the top, once the page has told.
  evaluate(*window, "window.scrollTo(0, 0); 'moved'");
  ASSERT_TRUE(runUntil([&] { return window->preview().pieces().pieceInView() == 0; }, 10000));
  find.setQuery("nested item");
  find.findNext();
  ASSERT_TRUE(runUntil([&] { return find.searchesFinished() > before; }, 60000));
  EXPECT_TRUE(find.countComplete());
  EXPECT_EQ(find.matchCount(), static_cast<unsigned>(kSections));
  EXPECT_EQ(find.currentMatch(), 1u);
  find.findNext();
  EXPECT_TRUE(runUntil([&] { return find.currentMatch() == 2u; }, 10000)) << find.currentMatch();
  EXPECT_EQ(evaluate(*window, "String(getSelection())"), "nested item");
  // Backwards from the first goes round to the last, at the end of the document.
  find.findPrevious();
  EXPECT_TRUE(runUntil([&] { return find.currentMatch() == 1u; }, 10000)) << find.currentMatch();
  find.findPrevious();
  EXPECT_TRUE(runUntil([&] { return find.currentMatch() == static_cast<unsigned>(kSections); }, 10000))
      << find.currentMatch();
  EXPECT_TRUE(waitForScript(*window, inView("document.getElementById('the-last-section')"), "true"));

  // Nothing: the field says so.
  before = find.searchesFinished();
  find.setQuery("found nowhere at all");
  find.findNext();
  ASSERT_TRUE(runUntil([&] { return find.searchesFinished() > before; }, 60000));
  EXPECT_TRUE(find.lastSearchFailed());
  EXPECT_EQ(find.matchCount(), 0u);
}

TEST_F(PagePiecesGUI, AReloadKeepsThePlaceDeepInTheDocument) {
  ReaderWindow* window = openLong();
  ASSERT_NE(window, nullptr);
  const std::string place =
      "(() => { const h = document.getElementById('section-9000');"
      " return h ? String(Math.abs(h.getBoundingClientRect().top + 120) <= 2) : 'missing'; })()";
  window->preview().pieces().revealAnchor("section-9000");
  ASSERT_TRUE(waitForScript(
      *window, "String(Math.abs(document.getElementById('section-9000').getBoundingClientRect().top) < 2)", "true"));
  evaluate(*window, "window.scrollBy(0, 120); 'moved'");
  ASSERT_TRUE(waitForScript(*window, place, "true"));
  // The file changes on disk: the window reads it again and loads a new page.
  window->reload(false);
  ASSERT_TRUE(runUntil([&] { return !window->preview().pageLoaded(); }, 10000));
  bool loaded = false;
  window->whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 30000));
  EXPECT_TRUE(waitForScript(*window, place, "true")) << evaluate(*window, place);
}

TEST_F(PagePiecesGUI, PrintingHasEveryPiecesText) {
  // Long enough to be shown in pieces, yet few printed pages: long paragraphs.
  std::string text = "# Dense document\n\n";
  for (int i = 1; i <= 60; ++i) {
    text += "## Part " + std::to_string(i) + "\n\n";
    for (int w = 0; w < 1100; ++w) text += "word" + std::to_string(i) + " ";
    text += "\n\n";
  }
  text += "A needle far below.\n";
  ASSERT_TRUE(showsInPieces(text.size()));
  ScratchFolder::write(document, text);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(evaluate(*window, "String(document.querySelector('article[data-pieces]') !== null)"), "true");
  const std::string pdf = folder.file("Dense document.pdf");
  std::optional<bool> written;
  window->writePDF(pdf, [&](bool ok) { written = ok; });
  ASSERT_TRUE(runUntil([&] { return written.has_value(); }, 300000));
  ASSERT_TRUE(*written);
  char* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  PopplerDocument* printed = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  ASSERT_NE(printed, nullptr);
  std::string all;
  for (int i = 0; i < poppler_document_get_n_pages(printed); ++i) {
    PopplerPage* page = poppler_document_get_page(printed, i);
    char* pageText = poppler_page_get_text(page);
    all += pageText != nullptr ? pageText : "";
    g_free(pageText);
    g_object_unref(page);
  }
  g_object_unref(printed);
  for (const char* expected : {"Dense document", "word1 ", "Part 30", "word30 ", "word60 ", "A needle far below"})
    EXPECT_NE(all.find(expected), std::string::npos) << "the PDF lacks " << expected;
}

}  // namespace
}  // namespace wren
