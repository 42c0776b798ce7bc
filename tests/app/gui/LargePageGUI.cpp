// A long page in a real window under Xvfb, shown in parts that the web view leaves
// unlaid-out while they are far off screen (markdown/PageParts.h): find, anchors, the
// outline's section in view, a reload that keeps the place and printing must still reach
// text far down it.

#include <gtest/gtest.h>
#include <poppler.h>

#include <cmath>
#include <optional>
#include <string>

#include "ReaderFixture.h"
#include "app/core/PageScripts.h"
#include "markdown/HTMLRenderer.h"
#include "markdown/PreviewStyle.h"

namespace wren {
namespace {

// `sections` sections, each a heading and a paragraph, and when `rich`, a list, a table
// and a code block as well; a link at the top to the last section, and a phrase found
// nowhere else in the last one.
std::string longText(int sections, bool rich) {
  std::string text = "# Long page\n\n[To the last section](#the-last-section)\n\n";
  for (int i = 1; i <= sections; ++i) {
    const std::string n = std::to_string(i);
    text += i == sections ? "## The last section\n\n" : "## Section " + n + "\n\n";
    text += i == sections ? "A needle far below, in the last paragraph.\n\n"
                          : "Paragraph " + n + " with *emphasis* and a [link](https://example.org/" + n + ").\n\n";
    if (rich) {
      text += "- first item " + n + "\n- second item\n  - nested item " + n + "\n\n";
      text += "| Name | Value |\n|:-----|------:|\n| alpha | " + n + " |\n\n";
      text += "```\nwork(" + n + ");\n```\n\n";
    }
  }
  return text;
}

class LargePageGUI : public ReaderFixture {
 protected:
  // Opens a long document and shows it as the preview shows long pages, in parts.
  ReaderWindow* openInParts(int sections, bool rich) {
    ScratchFolder::write(document, longText(sections, rich));
    ReaderWindow* window = open(document);
    if (window == nullptr) return nullptr;
    gtk_window_present(window->window());
    page_ = md::HTMLRenderer().renderPage(window->document().markdown(), "Long page", md::PreviewStyle::css());
    if (!showPage(*window, [&] { window->preview().loadPage(page_, std::nullopt); })) return nullptr;
    // Far more parts than one screen shows: most are off screen when the page has loaded.
    EXPECT_GE(std::stoi(evaluate(*window, "String(document.querySelectorAll('article > .page-part').length)")), 8);
    return window;
  }

  // Runs `load` and waits until its page has loaded (a reload that keeps the place first
  // reads the place, and only then starts loading).
  static bool showPage(ReaderWindow& window, const std::function<void()>& load) {
    load();
    if (!runUntil([&] { return !window.preview().pageLoaded(); }, 10000)) return false;
    bool loaded = false;
    window.whenPageLoaded([&] { loaded = true; });
    return runUntil([&] { return loaded; }, 30000);
  }

  // Whether the element the script finds lies within the view, its top at most `slack`
  // pixels below where it should be.
  static std::string inView(const std::string& element) {
    return "(() => { const e = " + element +
           "; if (!e) return 'missing'; const r = e.getBoundingClientRect();"
           " return String(r.top >= -1 && r.bottom <= window.innerHeight + 1); })()";
  }

  std::string page_;
};

TEST_F(LargePageGUI, FindReachesTextInPartsNotLaidOut) {
  ReaderWindow* window = openInParts(1500, true);
  ASSERT_NE(window, nullptr);
  PreviewFind& find = window->previewFind();
  const unsigned before = find.searchesFinished();
  find.setQuery("needle far below");
  find.findNext();
  ASSERT_TRUE(runUntil([&] { return find.searchesFinished() > before; }, 30000));
  EXPECT_EQ(find.matchCount(), 1u);
  EXPECT_FALSE(find.lastSearchFailed());
  // The match was brought into view.
  EXPECT_TRUE(waitForScript(
      *window, inView("[...document.querySelectorAll('p')].find(p => p.textContent.includes('needle far below'))"),
      "true"));
}

TEST_F(LargePageGUI, AnchorsFarDownComeToTheTop) {
  ReaderWindow* window = openInParts(1500, true);
  ASSERT_NE(window, nullptr);
  // The outline's way: the reader's script.
  EXPECT_EQ(evaluate(*window, scrollToAnchorScript("section-1200")), "true");
  EXPECT_TRUE(waitForScript(
      *window, "String(Math.abs(document.getElementById('section-1200').getBoundingClientRect().top) < 2)", "true"));
  // The outline follows: the reader's observer finds the section in view.
  EXPECT_TRUE(runUntil([&] { return window->outline().selectedAnchor() == "section-1200"; }, 5000))
      << window->outline().selectedAnchor();
  // A link in the page.
  evaluate(*window, "window.scrollTo(0, 0); document.querySelector('a[href=\"#the-last-section\"]').click(); 'clicked'");
  EXPECT_TRUE(waitForScript(*window, inView("document.getElementById('the-last-section')"), "true"));
  EXPECT_NE(evaluate(*window, "document.getElementById('the-last-section').textContent"), "(error)");
}

TEST_F(LargePageGUI, AReloadKeepsThePlaceFarDown) {
  ReaderWindow* window = openInParts(1500, true);
  ASSERT_NE(window, nullptr);
  // Where the view is: the last heading above its top, and whether the top is 120 pixels
  // below that heading (within a pixel or two: positions have fractions).
  const std::string place =
      "(() => { let h = null; for (const e of document.querySelectorAll('h2')) {"
      " if (e.getBoundingClientRect().top <= 1) h = e; else break; }"
      " return h ? h.id + ' ' + (Math.abs(-h.getBoundingClientRect().top - 120) <= 2) : 'none'; })()";
  // As after reading through: every part above has been laid out and keeps its height,
  // which the reloaded page only estimates.
  evaluate(*window, "const all = document.createElement('style'); all.id = 'read-through';"
                    " all.textContent = '.page-part { content-visibility: visible !important; }';"
                    " document.head.appendChild(all); String(document.body.scrollHeight)");
  runFor(300);
  evaluate(*window, "document.getElementById('read-through').remove(); 'done'");
  runFor(100);
  evaluate(*window, "document.getElementById('section-1100').scrollIntoView(); window.scrollBy(0, 120); 'moved'");
  ASSERT_TRUE(waitForScript(*window, place, "section-1100 true"));
  ASSERT_TRUE(showPage(*window, [&] { window->preview().reloadKeepingScroll(page_, std::nullopt); }));
  EXPECT_TRUE(waitForScript(*window, place, "section-1100 true")) << evaluate(*window, place);
}

TEST_F(LargePageGUI, PrintingLaysOutEveryPart) {
  ReaderWindow* window = openInParts(600, false);
  ASSERT_NE(window, nullptr);
  const std::string pdf = folder.file("Long page.pdf");
  std::optional<bool> written;
  window->writePDF(pdf, [&](bool ok) { written = ok; });
  ASSERT_TRUE(runUntil([&] { return written.has_value(); }, 120000));
  ASSERT_TRUE(*written);
  char* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  PopplerDocument* printed = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  ASSERT_NE(printed, nullptr);
  std::string text;
  for (int i = 0; i < poppler_document_get_n_pages(printed); ++i) {
    PopplerPage* page = poppler_document_get_page(printed, i);
    char* pageText = poppler_page_get_text(page);
    text += pageText != nullptr ? pageText : "";
    g_free(pageText);
    g_object_unref(page);
  }
  g_object_unref(printed);
  for (const char* expected : {"Long page", "Paragraph 300 with", "Section 599", "A needle far below"})
    EXPECT_NE(text.find(expected), std::string::npos) << "the PDF lacks " << expected;
}

}  // namespace
}  // namespace wren
