// Reading a document in a real window under Xvfb: links to an anchor of another document,
// closed `details` elements, the match count of find in the page, the keys of the find
// fields, and zoom keeping the reader's place. Real input (xdotool) clicks, types and wheels.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ReaderFixture.h"
#include "app/window/Focus.h"

namespace wren {
namespace {

using ReadingGUI = ReaderFixture;

void activate(ReaderWindow& window, const char* action) {
  g_action_group_activate_action(G_ACTION_GROUP(window.window()), action, nullptr);
}

// Where a point of the page (in the page's own units) is in the window, for xdotool.
std::string windowPoint(ReaderWindow& window, double pageX, double pageY) {
  const double zoom = webkit_web_view_get_zoom_level(window.preview().view());
  const graphene_point_t onPage = GRAPHENE_POINT_INIT(static_cast<float>(pageX * zoom), static_cast<float>(pageY * zoom));
  graphene_point_t onWindow;
  EXPECT_TRUE(gtk_widget_compute_point(window.preview().widget(), GTK_WIDGET(window.window()), &onPage, &onWindow));
  // The X window also holds the frame the window draws around itself.
  double frameX = 0;
  double frameY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window.window()), &frameX, &frameY);
  return std::to_string(static_cast<int>(onWindow.x + frameX)) + " " + std::to_string(static_cast<int>(onWindow.y + frameY));
}

// Clicks the first element the selector finds, as the reader would.
void click(ReaderWindow& window, unsigned long id, const std::string& selector) {
  const std::string where = ReaderFixture::evaluate(
      window, "(() => { const r = document.querySelector('" + selector +
                  "').getBoundingClientRect(); return (r.left + 4) + ' ' + (r.top + r.height / 2); })()");
  const std::size_t space = where.find(' ');
  ASSERT_NE(space, std::string::npos) << where;
  xdotool("mousemove --window " + std::to_string(id) + " " +
          windowPoint(window, std::stod(where.substr(0, space)), std::stod(where.substr(space + 1))) + " click 1");
}

// The top of the element with this id, in the page's units, from the top of the view.
double topOf(ReaderWindow& window, const std::string& id) {
  const std::string top = ReaderFixture::evaluate(
      window, "String(document.getElementById('" + id + "').getBoundingClientRect().top)");
  return std::strtod(top.c_str(), nullptr);
}

std::string filler(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Filler paragraph " + std::to_string(i) + " to make the page long.\n\n";
  return text;
}

TEST_F(ReadingGUI, ALinkToAnAnchorOfAnotherDocumentOpensItThere) {
  const std::string other = folder.file("Other.md");
  ScratchFolder::write(other, "# Other\n\n" + filler(80) + "## Far Section\n\nArrived.\n\n" + filler(60));
  ScratchFolder::write(document, "# Links\n\nGo [far away](Other.md#far-section) now.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";

  const auto otherWindow = [&]() -> ReaderWindow* {
    ReaderDocument* opened = app.controller().find(other);
    return opened != nullptr ? ReaderApplication::readerWindowOf(*opened) : nullptr;
  };
  const auto atTheSection = [&] {
    ReaderWindow* shown = otherWindow();
    if (shown == nullptr || !shown->preview().pageLoaded()) return false;
    const double top = topOf(*shown, "far-section");
    return top >= -1 && top < 40;
  };
  // Not open yet: it opens at the section.
  click(*window, id, "a");
  EXPECT_TRUE(runUntil(atTheSection, 15000)) << "opened at " << (otherWindow() ? topOf(*otherWindow(), "far-section") : -1);

  // Open already, and scrolled back to the top: brought forward at the section again.
  ASSERT_NE(otherWindow(), nullptr);
  evaluate(*otherWindow(), "window.scrollTo(0, 0); 'ok'");
  ASSERT_FALSE(atTheSection());
  presentForInput(*window);
  click(*window, id, "a");
  EXPECT_TRUE(runUntil(atTheSection, 10000)) << "at " << topOf(*otherWindow(), "far-section");
  EXPECT_EQ(app.controller().documents().size(), 2u);
}

std::string detailsDocument() {
  return "# Top\n\nJump [inside](#hidden-heading) past the first needle.\n\n" + filler(60) +
         "<details>\n<summary>More</summary>\n\n## Hidden Heading\n\nA secret needle lies here.\n\n</details>\n\n" +
         filler(60);
}

const char* const kDetailsOpen = "String(document.querySelector('details').open)";

TEST_F(ReadingGUI, TheOutlineOpensAClosedDetailsElementToReachAHeadingInside) {
  ScratchFolder::write(document, detailsDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(evaluate(*window, kDetailsOpen), "false");
  const auto& entries = window->outline().entries();
  const auto hidden = std::find_if(entries.begin(), entries.end(),
                                   [](const OutlineEntry& e) { return e.title == "Hidden Heading"; });
  ASSERT_NE(hidden, entries.end());
  window->goTo(*hidden);
  EXPECT_TRUE(waitForScript(*window, kDetailsOpen, "true"));
  EXPECT_TRUE(runUntil([&] { return std::abs(topOf(*window, "hidden-heading")) < 20; }, 5000))
      << topOf(*window, "hidden-heading");
}

TEST_F(ReadingGUI, ALinkToAnAnchorInsideAClosedDetailsElementOpensIt) {
  ScratchFolder::write(document, detailsDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  click(*window, id, "a");
  EXPECT_TRUE(waitForScript(*window, kDetailsOpen, "true"));
  EXPECT_TRUE(runUntil([&] { return std::abs(topOf(*window, "hidden-heading")) < 20; }, 5000));
}

// Whether the selected match is inside the view.
std::string selectionInView(ReaderWindow& window) {
  return ReaderFixture::evaluate(window, "(() => { const s = getSelection(); if (!s.rangeCount) return 'none';"
                                         " const r = s.getRangeAt(0).getBoundingClientRect();"
                                         " return String(r.height > 0 && r.top >= 0 && r.bottom <= innerHeight); })()");
}

bool searched(PreviewFind& find, void (PreviewFind::*step)()) {
  const unsigned before = find.searchesFinished();
  (find.*step)();
  return runUntil([&] { return find.searchesFinished() > before; }, 5000);
}

TEST_F(ReadingGUI, FindOpensAClosedDetailsElementAndShowsTheMatch) {
  ScratchFolder::write(document, detailsDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  PreviewFind& find = window->previewFind();
  // The first match is above the closed element, the next one inside it.
  find.setQuery("needle");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(find.matchCount(), 2u);
  EXPECT_EQ(evaluate(*window, "getSelection().anchorNode.parentElement.tagName"), "P");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(evaluate(*window, kDetailsOpen), "true");
  EXPECT_TRUE(waitForScript(*window, "getSelection().anchorNode.textContent", "A secret needle lies here."));
  EXPECT_TRUE(runUntil([&] { return selectionInView(*window) == "true"; }, 3000)) << selectionInView(*window);
}

std::string countShown(ReaderWindow& window) {
  GtkWidget* label = GTK_WIDGET(window.header().searchCount);
  return gtk_widget_get_visible(label) ? gtk_label_get_text(GTK_LABEL(label)) : "(hidden)";
}

TEST_F(ReadingGUI, FindInThePageSaysWhichMatchOfHowMany) {
  ScratchFolder::write(document, "# Count\n\nOne needle.\n\nTwo NEEDLE.\n\n- three needle\n\n> four\n> needle\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  PreviewFind& find = window->previewFind();
  // The find bar, opened as the user opens it; the count is beside its field.
  gtk_window_present(window->window());
  activate(*window, "find");
  EXPECT_TRUE(window->isFindBarShown());
  EXPECT_TRUE(gtk_widget_is_ancestor(GTK_WIDGET(window->header().searchCount), GTK_WIDGET(window->header().findBar)));
  EXPECT_EQ(countShown(*window), "(hidden)");
  find.setQuery("needle");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(countShown(*window), "1 of 4");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(countShown(*window), "2 of 4");
  maybeSaveWindowPicture(window->window(), "find-count.png");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(countShown(*window), "4 of 4");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(countShown(*window), "1 of 4");  // around the end
  ASSERT_TRUE(searched(find, &PreviewFind::findPrevious));
  EXPECT_EQ(countShown(*window), "4 of 4");
  // A phrase broken over two lines of the source is one match.
  find.setQuery("four needle");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(countShown(*window), "1 of 1");
  find.setQuery("absent");
  ASSERT_TRUE(searched(find, &PreviewFind::findNext));
  EXPECT_EQ(countShown(*window), "No matches");
  find.setQuery("");
  EXPECT_TRUE(runUntil([&] { return countShown(*window) == "(hidden)"; }, 3000)) << countShown(*window);
}

TEST_F(ReadingGUI, EditingKeysInTheFindFieldBelongToTheField) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  GtkEditable* field = GTK_EDITABLE(window->header().searchEntry);
  activate(*window, "find");
  ASSERT_TRUE(runUntil([&] { return holdsFocus(window->header().searchEntry); }, 2000));
  // Keys typed on the keyboard go to the window with the input focus.
  // A key sent in the same breath as the focus can be lost on the way.
  const auto keys = [&](const std::string& command) {
    xdotool("windowfocus " + std::to_string(id));
    runFor(150);
    xdotool(command);
    runFor(200);
  };
  keys("type --delay 30 abc");
  ASSERT_TRUE(runUntil([&] { return std::string(gtk_editable_get_text(field)) == "abc"; }, 3000));

  // Ctrl+A selects the field's text, not the page.
  keys("key ctrl+a");
  int start = -1;
  int end = -1;
  EXPECT_TRUE(gtk_editable_get_selection_bounds(field, &start, &end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(evaluate(*window, "getSelection().toString()"), "");

  // Home and End move in the field.
  keys("key Home type X");
  keys("key End type Y");
  EXPECT_TRUE(runUntil([&] { return std::string(gtk_editable_get_text(field)) == "XabcY"; }, 3000))
      << gtk_editable_get_text(field);

  // Copy and paste in the field; cut, and paste back.
  keys("key --delay 50 ctrl+a ctrl+c End ctrl+v");
  EXPECT_TRUE(runUntil([&] { return std::string(gtk_editable_get_text(field)) == "XabcYXabcY"; }, 3000))
      << gtk_editable_get_text(field);
  keys("key --delay 50 ctrl+a ctrl+x");
  EXPECT_TRUE(runUntil([&] { return std::string(gtk_editable_get_text(field)).empty(); }, 3000));
  keys("key ctrl+v");
  EXPECT_TRUE(runUntil([&] { return std::string(gtk_editable_get_text(field)) == "XabcYXabcY"; }, 3000))
      << gtk_editable_get_text(field);
  EXPECT_EQ(evaluate(*window, "getSelection().toString()"), "");
}

// The paragraph at a point of the view (in the page's units) and how far its top is from the
// top of the view, on the screen.
struct Place {
  std::string text;
  double screenTop = 0;
};

Place placeAt(ReaderWindow& window, double y) {
  const double zoom = webkit_web_view_get_zoom_level(window.preview().view());
  const std::string found = ReaderFixture::evaluate(
      window, "(() => { const e = document.elementFromPoint(innerWidth / 2, " + std::to_string(y / zoom) +
                  ").closest('p'); if (!e) return 'none'; return e.getBoundingClientRect().top + '|' + e.textContent; })()");
  const std::size_t bar = found.find('|');
  if (bar == std::string::npos) return {found, 0};
  return {found.substr(bar + 1), std::strtod(found.c_str(), nullptr) * zoom};
}

TEST_F(ReadingGUI, ZoomKeepsTheTextAtTheTopOfTheViewInPlace) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  runFor(300);
  evaluate(*window, "document.querySelectorAll('p')[60].scrollIntoView(); window.scrollBy(0, -10); 'ok'");
  runFor(200);
  Place before = placeAt(*window, 30);
  ASSERT_NE(before.text.find("Paragraph"), std::string::npos) << before.text;
  const Place first = before;
  // Each step is off by at most the rounding of the scroll offset to whole pixels.
  for (const char* step : {"zoom-in", "zoom-in", "zoom-out", "zoom-in"}) {
    activate(*window, step);
    runFor(400);
    const Place after = placeAt(*window, 30);
    EXPECT_EQ(after.text, first.text) << step;
    EXPECT_NEAR(after.screenTop, before.screenTop, 2.5) << step;
    before = after;
  }
  EXPECT_NEAR(before.screenTop, first.screenTop, 8);
  // At the very top, the page stays at the top.
  evaluate(*window, "window.scrollTo(0, 0); 'ok'");
  activate(*window, "zoom-in");
  runFor(400);
  EXPECT_EQ(evaluate(*window, "String(window.scrollY)"), "0");
  activate(*window, "actual-size");
  g_unlink(app.settings().path().c_str());
}

// The text node, and the offset in it, at a point of the view (in the view's pixels).
std::pair<std::string, int> textAt(ReaderWindow& window, double x, double y) {
  const double zoom = webkit_web_view_get_zoom_level(window.preview().view());
  const std::string found = ReaderFixture::evaluate(
      window, "(() => { const c = document.caretRangeFromPoint(" + std::to_string(x / zoom) + ", " +
                  std::to_string(y / zoom) + "); if (!c) return 'none'; return c.startOffset + '|' + c.startContainer.textContent; })()");
  const std::size_t bar = found.find('|');
  if (bar == std::string::npos) return {found, -1};
  return {found.substr(bar + 1), std::atoi(found.c_str())};
}

TEST_F(ReadingGUI, ControlWheelZoomKeepsTheTextUnderThePointerInPlace) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  evaluate(*window, "document.querySelectorAll('p')[40].scrollIntoView(); 'ok'");
  runFor(200);
  // The pointer over the page, well below its top, on a line of text.
  const double x = 300;
  double y = 350;
  for (; y < 420 && textAt(*window, x, y + 3).first.find("Paragraph") == std::string::npos; y += 5) {
  }
  const auto before = textAt(*window, x, y + 3);
  ASSERT_NE(before.first.find("Paragraph"), std::string::npos) << before.first;
  const graphene_point_t inPage = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t inWindow;
  ASSERT_TRUE(gtk_widget_compute_point(window->preview().widget(), GTK_WIDGET(window->window()), &inPage, &inWindow));
  ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(id) + " " + std::to_string(int(inWindow.x)) + " " +
                      std::to_string(int(inWindow.y)) + " keydown ctrl click 4 click 4 keyup ctrl"));
  ASSERT_TRUE(runUntil([&] { return webkit_web_view_get_zoom_level(window->preview().view()) > 1.2; }, 3000));
  runFor(500);
  // The same line of text is under the pointer (the letters of the line move sideways as
  // the line grows); the page grew around it.
  const auto after = textAt(*window, x, y + 3);
  EXPECT_EQ(after.first, before.first);
  EXPECT_EQ(textAt(*window, x, y - 8).first, textAt(*window, x, y + 8).first);
  activate(*window, "actual-size");
  g_unlink(app.settings().path().c_str());
}

}  // namespace
}  // namespace wren
