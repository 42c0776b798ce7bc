// Reading without the mouse, and copying what readers copy, in a real window under Xvfb:
// each reading key pressed for real on the page (and not in the find field), a heading
// reached in a long page shown a piece at a time, "Copy Code" and "Copy Link to Heading"
// read back from the clipboard, the mark beside a heading under the pointer, and the
// source pane and the page scrolled together.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ReaderFixture.h"
#include "app/core/PagePieces.h"
#include "app/window/Focus.h"
#include "app/window/PreviewPieces.h"

namespace wren {
namespace {

using ReadingKeysGUI = ReaderFixture;

double number(ReaderWindow& window, const std::string& script) {
  return std::strtod(ReaderFixture::evaluate(window, "String(" + script + ")").c_str(), nullptr);
}

double scrollY(ReaderWindow& window) { return number(window, "window.scrollY"); }

std::string filler(const std::string& name, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += name + " paragraph " + std::to_string(i) + " fills the page to scroll.\n\n";
  return text;
}

// Five sections, each far longer than the view.
std::string sectionsDocument() {
  std::string text = "# Start\n\n" + filler("Opening", 30);
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) text += std::string("## ") + name + "\n\n" + filler(name, 30);
  return text;
}

// Sends keys to the window with the page focused, as typed on the keyboard.
class Keyboard {
 public:
  Keyboard(ReaderWindow& window, unsigned long id) : window_(window), id_(id) {}
  void focusPage() {
    gtk_widget_grab_focus(window_.preview().widget());
    runUntil([&] { return holdsFocus(window_.preview().widget()); }, 2000);
  }
  void press(const std::string& keys) {
    // A key sent in the same breath as the focus can be lost on the way.
    xdotool("windowfocus " + std::to_string(id_));
    runFor(150);
    xdotool("key --clearmodifiers " + keys);
    runFor(250);
  }

 private:
  ReaderWindow& window_;
  unsigned long id_;
};

// Scrolls the page there and waits until it is.
void scrollTo(ReaderWindow& window, double y) {
  ReaderFixture::evaluate(window, "window.scrollTo(0, " + std::to_string(y) + "); 'ok'");
  runUntil([&] { return std::abs(scrollY(window) - y) < 1; }, 3000);
}

TEST_F(ReadingKeysGUI, EachScrollingKeyMovesThePage) {
  ScratchFolder::write(document, sectionsDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  Keyboard keyboard(*window, id);
  keyboard.focusPage();
  const double view = number(*window, "window.innerHeight");
  const auto bottom = [&] { return number(*window, "document.scrollingElement.scrollHeight - window.innerHeight"); };
  ASSERT_GT(bottom(), 3000);
  constexpr double kBottom = -1;
  struct Case {
    const char* keys;
    double from;
    double expected;
  };
  const Case cases[] = {
      {"j", 1000, 1040},
      {"Down", 1000, 1040},
      {"k", 1000, 960},
      {"Up", 1000, 960},
      {"space", 1000, 1000 + view - 40},
      {"shift+space", 2000, 2000 - (view - 40)},
      {"g", 1500, 0},
      {"Home", 1500, 0},
      {"shift+g", 1500, kBottom},
      {"End", 1500, kBottom},
  };
  for (const Case& c : cases) {
    scrollTo(*window, c.from);
    keyboard.press(c.keys);
    const auto expected = [&] { return c.expected == kBottom ? bottom() : c.expected; };
    EXPECT_TRUE(runUntil([&] { return std::abs(scrollY(*window) - expected()) < 1.5; }, 3000))
        << c.keys << ": at " << scrollY(*window) << ", expected " << expected();
  }
}

TEST_F(ReadingKeysGUI, BracketsGoFromHeadingToHeading) {
  ScratchFolder::write(document, sectionsDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  Keyboard keyboard(*window, id);
  keyboard.focusPage();
  const auto atTop = [&](const char* heading) {
    return runUntil([&] { return std::abs(number(*window, "document.getElementById('" + std::string(heading) +
                                                               "').getBoundingClientRect().top")) < 20; },
                    3000);
  };
  struct Case {
    const char* keys;
    const char* heading;  // at the top of the view after the key
  };
  // From the top: forward through every heading, then back.
  const Case cases[] = {{"bracketright", "alpha"}, {"bracketright", "beta"}, {"bracketright", "gamma"},
                        {"bracketleft", "beta"},   {"bracketleft", "alpha"}, {"bracketleft", "start"}};
  for (const Case& c : cases) {
    keyboard.press(c.keys);
    EXPECT_TRUE(atTop(c.heading)) << c.keys << " should reach " << c.heading;
  }
  // From inside a section, back goes to its own heading first; forward to the next.
  scrollTo(*window, number(*window, "document.getElementById('gamma').getBoundingClientRect().top + window.scrollY") + 300);
  keyboard.press("bracketleft");
  EXPECT_TRUE(atTop("gamma"));
  scrollTo(*window, number(*window, "document.getElementById('gamma').getBoundingClientRect().top + window.scrollY") + 300);
  keyboard.press("bracketright");
  EXPECT_TRUE(atTop("delta"));
}

TEST_F(ReadingKeysGUI, FindOutlineAndMatchKeys) {
  ScratchFolder::write(document, sectionsDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  Keyboard keyboard(*window, id);
  PreviewFind& find = window->previewFind();

  // Without a text to find, n and N do nothing.
  keyboard.focusPage();
  keyboard.press("n");
  keyboard.press("shift+n");
  EXPECT_FALSE(window->isFindBarShown());
  EXPECT_EQ(scrollY(*window), 0);

  // o shows and hides the outline.
  const bool outline = window->isOutlineVisible();
  keyboard.press("o");
  EXPECT_EQ(window->isOutlineVisible(), !outline);
  keyboard.focusPage();
  keyboard.press("o");
  EXPECT_EQ(window->isOutlineVisible(), outline);

  // / opens find, its field focused.
  keyboard.focusPage();
  keyboard.press("slash");
  EXPECT_TRUE(window->isFindBarShown());
  EXPECT_TRUE(runUntil([&] { return holdsFocus(window->header().searchEntry); }, 2000));

  // With a text to find, n and N go from match to match.
  const unsigned before = find.searchesFinished();
  gtk_editable_set_text(GTK_EDITABLE(window->header().searchEntry), "Beta paragraph");
  ASSERT_TRUE(runUntil([&] { return find.searchesFinished() > before && find.matchCount() == 30; }, 5000));
  keyboard.focusPage();
  const auto pressAndWait = [&](const char* keys) {
    const unsigned searched = find.searchesFinished();
    keyboard.press(keys);
    runUntil([&] { return find.searchesFinished() > searched; }, 3000);
    return find.currentMatch();
  };
  const unsigned first = find.currentMatch();
  EXPECT_EQ(pressAndWait("n"), first % 30 + 1);
  EXPECT_EQ(pressAndWait("n"), (first + 1) % 30 + 1);
  EXPECT_EQ(pressAndWait("shift+n"), first % 30 + 1);
}

TEST_F(ReadingKeysGUI, KeysTypedInTheFindFieldStayInIt) {
  ScratchFolder::write(document, sectionsDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  Keyboard keyboard(*window, id);
  scrollTo(*window, 800);
  const bool outline = window->isOutlineVisible();
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "find", nullptr);
  ASSERT_TRUE(runUntil([&] { return holdsFocus(window->header().searchEntry); }, 2000));
  keyboard.press("j k g o n bracketright slash shift+g space");
  EXPECT_TRUE(runUntil([&] { return std::string(gtk_editable_get_text(GTK_EDITABLE(window->header().searchEntry))) ==
                                    "jkgon]/G "; }, 3000))
      << gtk_editable_get_text(GTK_EDITABLE(window->header().searchEntry));
  EXPECT_EQ(window->isOutlineVisible(), outline);
  EXPECT_TRUE(holdsFocus(window->header().searchEntry));
  // Finding may bring a match into view; none of the keys scrolled to the start or end.
  const double y = scrollY(*window);
  EXPECT_GT(y, 0);
  EXPECT_LT(y, number(*window, "document.scrollingElement.scrollHeight - window.innerHeight"));
}

TEST_F(ReadingKeysGUI, BracketsReachHeadingsInAPageShownInPieces) {
  // Long enough to be shown a piece at a time, with a heading every few pieces.
  std::string text = "# Top\n\n";
  for (int section = 1; text.size() < kPiecesFromTextBytes + 200000; ++section) {
    text += "## Section " + std::to_string(section) + "\n\n" + filler("Section " + std::to_string(section), 600);
  }
  ScratchFolder::write(document, text);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->preview().pieces().shown());
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  Keyboard keyboard(*window, id);
  keyboard.focusPage();
  const auto atTop = [&](const std::string& heading) {
    return runUntil([&] {
      return evaluate(*window, "(() => { const h = document.getElementById('" + heading +
                                   "'); return h ? String(Math.abs(h.getBoundingClientRect().top) < 20) : 'none'; })()") ==
             "true";
    }, 5000);
  };
  keyboard.press("bracketright");
  EXPECT_TRUE(atTop("section-1"));
  keyboard.press("bracketright");
  EXPECT_TRUE(atTop("section-2"));
  // From the end of the page, back: the last section's heading, far from the first pieces.
  keyboard.press("End");
  runFor(500);
  keyboard.press("bracketleft");
  const std::string last = window->outline().entries().back().anchor;
  EXPECT_TRUE(atTop(last)) << last;
  keyboard.press("bracketleft");
  EXPECT_TRUE(atTop(window->outline().entries()[window->outline().entries().size() - 2].anchor));
}

// Opens the page's context menu over the element, as a right click does, and waits until
// it offers what the page says is there.
GtkPopoverMenu* contextMenuOver(ReaderWindow& window, unsigned long id, const std::string& selector) {
  const std::string where = ReaderFixture::evaluate(
      window, "(() => { const r = document.querySelector('" + selector +
                  "').getBoundingClientRect(); return (r.left + 6) + ' ' + (r.top + 6); })()");
  const std::size_t space = where.find(' ');
  EXPECT_NE(space, std::string::npos) << where;
  if (space == std::string::npos) return nullptr;
  xdotool("mousemove --window " + std::to_string(id) + " " +
          windowPoint(window, std::stod(where.substr(0, space)), std::stod(where.substr(space + 1))) + " click 3");
  GtkPopoverMenu* menu = nullptr;
  runUntil([&] {
    for (GtkWidget* child = gtk_widget_get_first_child(window.preview().widget()); child;
         child = gtk_widget_get_next_sibling(child)) {
      if (GTK_IS_POPOVER_MENU(child) && gtk_widget_get_visible(child)) menu = GTK_POPOVER_MENU(child);
    }
    return menu != nullptr;
  }, 5000);
  return menu;
}

// Activates the menu's item with this label, as a click on it does.
bool activateItem(GtkPopoverMenu* menu, const std::string& label) {
  // The menu and its sections, each held for the walk.
  std::vector<GMenuModel*> models = {G_MENU_MODEL(g_object_ref(gtk_popover_menu_get_menu_model(menu)))};
  bool found = false;
  while (!models.empty()) {
    GMenuModel* model = models.back();
    models.pop_back();
    for (int i = 0; i < g_menu_model_get_n_items(model) && !found; ++i) {
      char* text = nullptr;
      char* action = nullptr;
      g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", &text);
      g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
      GVariant* target = g_menu_model_get_item_attribute_value(model, i, G_MENU_ATTRIBUTE_TARGET, nullptr);
      found = text != nullptr && label == text && action != nullptr;
      if (found) gtk_widget_activate_action_variant(GTK_WIDGET(menu), action, target);
      g_free(text);
      g_free(action);
      if (target != nullptr) g_variant_unref(target);
      GMenuLinkIter* links = g_menu_model_iterate_item_links(model, i);
      GMenuModel* linked = nullptr;
      while (g_menu_link_iter_get_next(links, nullptr, &linked)) models.push_back(linked);
      g_object_unref(links);
    }
    g_object_unref(model);
  }
  for (GMenuModel* model : models) g_object_unref(model);
  if (found) gtk_popover_popdown(GTK_POPOVER(menu));
  return found;
}

std::string clipboardText(GtkWidget* widget) {
  struct Read {
    bool done = false;
    std::string text = "(nothing)";
  } read;
  gdk_clipboard_read_text_async(gtk_widget_get_clipboard(widget), nullptr, +[](GObject* clipboard, GAsyncResult* result, gpointer data) {
    auto* r = static_cast<Read*>(data);
    char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, nullptr);
    if (text != nullptr) r->text = text;
    g_free(text);
    r->done = true;
  }, &read);
  runUntil([&] { return read.done; }, 5000);
  return read.text;
}

TEST_F(ReadingKeysGUI, CopyCodeCopiesTheBlockExactly) {
  struct Case {
    const char* name;
    const char* markdown;  // the block, written in the document
    const char* copied;
  };
  const Case cases[] = {
      {"tabs and trailing spaces", "```c\nint\ta = 1;   \n\tif (a < 2) return;\n```\n", "int\ta = 1;   \n\tif (a < 2) return;"},
      {"blank lines kept", "```\nfirst\n\n\nlast  \n```\n", "first\n\n\nlast  "},
      {"markup characters", "```html\n<p class=\"x\">&amp; <b>bold</b></p>\n```\n", "<p class=\"x\">&amp; <b>bold</b></p>"},
      {"indented block", "    indented <x>\n    \ttabbed\n", "indented <x>\n\ttabbed"},
  };
  for (const Case& c : cases) {
    ScratchFolder::write(document, std::string("# Code\n\nText before.\n\n") + c.markdown + "\nText after.\n");
    ReaderWindow* window = open(document);
    ASSERT_NE(window, nullptr);
    const unsigned long id = presentForInput(*window);
    if (id == 0) GTEST_SKIP() << "needs an X11 display";
    GtkPopoverMenu* menu = contextMenuOver(*window, id, "pre code");
    ASSERT_NE(menu, nullptr) << c.name;
    ASSERT_TRUE(activateItem(menu, "Copy Code")) << c.name;
    EXPECT_TRUE(runUntil([&] { return clipboardText(window->preview().widget()) == c.copied; }, 3000))
        << c.name << ": " << clipboardText(window->preview().widget());
    // Over a paragraph, nothing to copy of the kind.
    menu = contextMenuOver(*window, id, "p");
    if (menu != nullptr) {
      EXPECT_FALSE(activateItem(menu, "Copy Code")) << c.name;
      EXPECT_FALSE(activateItem(menu, "Copy Link to Heading")) << c.name;
      gtk_popover_popdown(GTK_POPOVER(menu));
    }
    app.controller().closeAll();
    runFor(100);
  }
}

TEST_F(ReadingKeysGUI, CopyLinkToHeadingGivesTheFileAddressWithTheAnchor) {
  ScratchFolder::write(document, "# Title\n\nIntro.\n\n## Some Heading: with *words*\n\nText.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  GtkPopoverMenu* menu = contextMenuOver(*window, id, "h2");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(activateItem(menu, "Copy Link to Heading"));
  char* uri = g_filename_to_uri(document.c_str(), nullptr, nullptr);
  const std::string expected = std::string(uri) + "#some-heading-with-words";
  g_free(uri);
  EXPECT_TRUE(runUntil([&] { return clipboardText(window->preview().widget()) == expected; }, 3000))
      << clipboardText(window->preview().widget());
}

TEST_F(ReadingKeysGUI, AMarkShowsBesideAHeadingUnderThePointerOnly) {
  ScratchFolder::write(document, "# Title\n\nIntro paragraph.\n\n## Second Heading\n\nText.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  const std::string opacity = "getComputedStyle(document.querySelector('h2'), '::before').opacity";
  // "#", with no words for a screen reader where the engine knows how to say so.
  EXPECT_TRUE(evaluate(*window, "getComputedStyle(document.querySelector('h2'), '::before').content").starts_with("\"#\""));
  EXPECT_EQ(evaluate(*window, opacity), "0");
  const std::string where = evaluate(
      *window, "(() => { const r = document.querySelector('h2').getBoundingClientRect(); return (r.left + 20) + ' ' + (r.top + r.height / 2); })()");
  const std::size_t space = where.find(' ');
  ASSERT_NE(space, std::string::npos);
  xdotool("mousemove --window " + std::to_string(id) + " " +
          windowPoint(*window, std::stod(where.substr(0, space)), std::stod(where.substr(space + 1))));
  EXPECT_TRUE(runUntil([&] { return evaluate(*window, opacity) == "0.75"; }, 3000)) << evaluate(*window, opacity);
  maybeSaveWindowPicture(window->window(), "heading-mark.png");
  // The mark is no text of the page: selecting everything, or finding "#", never meets it.
  EXPECT_EQ(evaluate(*window, "getSelection().selectAllChildren(document.body); String(getSelection().toString().includes('#'))"),
            "false");
  EXPECT_EQ(evaluate(*window, "String(document.body.innerText.includes('#'))"), "false");
  // Printed, it is not there at all.
  EXPECT_EQ(evaluate(*window, "String([...document.styleSheets].some(s => [...s.cssRules].some(r => r.media && "
                              "r.media.mediaText === 'screen' && r.cssText.includes('::before'))))"),
            "true");
  xdotool("mousemove --window " + std::to_string(id) + " 5 5");
  EXPECT_TRUE(runUntil([&] { return evaluate(*window, opacity) == "0"; }, 3000));
}

// The first line the source pane shows at its top.
int sourceTopLine(ReaderWindow& window) {
  GtkTextView* view = window.source().textView();
  GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
  GtkTextIter iter;
  int top = 0;
  gtk_text_view_get_line_at_y(view, &iter, static_cast<int>(gtk_adjustment_get_value(adjustment)) + 1, &top);
  return gtk_text_iter_get_line(&iter);
}

void scrollSourceTo(ReaderWindow& window, int line) {
  GtkTextView* view = window.source().textView();
  GtkTextIter iter;
  gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(view), &iter, line);
  int top = 0;
  int height = 0;
  gtk_text_view_get_line_yrange(view, &iter, &top, &height);
  gtk_adjustment_set_value(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view)), top);
}

int lineOf(const std::string& text, const std::string& needle) {
  const std::size_t at = text.find(needle);
  return at == std::string::npos ? -1 : static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

double headingTop(ReaderWindow& window, const std::string& id) {
  const std::string top = ReaderFixture::evaluate(
      window, "(() => { const h = document.getElementById('" + id + "'); return h ? String(h.getBoundingClientRect().top) : 'none'; })()");
  return top == "none" ? 1e9 : std::strtod(top.c_str(), nullptr);
}

TEST_F(ReadingKeysGUI, SourceAndPageScrollTogetherBothWays) {
  // Blocks of every kind between the headings, raw HTML among them.
  std::string text = "# Start\n\n" + filler("Opening", 10);
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Omega"}) {
    text += std::string("## ") + name + "\n\n" + filler(name, 6) + "```\ncode\n\nmore\n```\n\n- a\n- b\n\n> quote\n\n"
            "<div>one</div>\n<p>two</p>\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n" + filler(name, 6);
  }
  ScratchFolder::write(document, text);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  window->toggleMarkdown();
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window->source().textView())); }, 3000));
  runFor(300);

  // The page leads: the source shows the block at the page's top.
  evaluate(*window, "window.scrollTo(0, document.getElementById('gamma').getBoundingClientRect().top + window.scrollY); 'ok'");
  EXPECT_TRUE(runUntil([&] { return std::abs(sourceTopLine(*window) - lineOf(text, "## Gamma")) <= 1; }, 3000))
      << sourceTopLine(*window) << " for " << lineOf(text, "## Gamma");
  // Into the middle of a block: the source follows to the middle of its lines.
  const int tableLine = lineOf(text.substr(text.find("## Delta")), "| a | b |") + lineOf(text, "## Delta");
  evaluate(*window, "(() => { const t = [...document.querySelectorAll('table')][3]; window.scrollBy(0, t.getBoundingClientRect().top + 1); return 'ok'; })()");
  EXPECT_TRUE(runUntil([&] { return std::abs(sourceTopLine(*window) - tableLine) <= 1; }, 3000))
      << sourceTopLine(*window) << " for the table on " << tableLine;

  // The source leads: the page shows the block at the source's top, and neither moves again.
  runFor(400);
  scrollSourceTo(*window, lineOf(text, "## Beta"));
  EXPECT_TRUE(runUntil([&] { return std::abs(headingTop(*window, "beta")) < 3; }, 3000)) << headingTop(*window, "beta");
  const int settled = sourceTopLine(*window);
  const double page = scrollY(*window);
  runFor(800);
  EXPECT_EQ(sourceTopLine(*window), settled);
  EXPECT_EQ(scrollY(*window), page);

  // Turned off, each scrolls alone.
  app.settings().setScrollTogether(false);
  evaluate(*window, "window.scrollTo(0, document.getElementById('omega').getBoundingClientRect().top + window.scrollY); 'ok'");
  runFor(800);
  EXPECT_EQ(sourceTopLine(*window), settled);
  app.settings().setScrollTogether(true);
  g_unlink(app.settings().path().c_str());
}

}  // namespace
}  // namespace wren
