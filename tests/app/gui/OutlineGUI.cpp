// The outline beside the page under Xvfb: its tree, jumping from it and from Go to
// Heading, following the page as it scrolls, and a change on disk that adds a heading.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/window/Appearance.h"

namespace wren {
namespace {

using Rows = std::vector<std::pair<int, std::string>>;

// Each paragraph ends with a blank line, so a heading can be appended straight after the filler
// and still start its own block.
std::string filler(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) text += "A paragraph long enough to take some room on the page.\n\n";
  return text;
}

// Levels skipped on purpose: the level-4 heading nests under the level-2 one before it.
std::string outlined() {
  // The order matters: tests address rows by position, with Guide at 0 and Reference at 4. The
  // longer filler at the end leaves room to scroll past Options, since a page cannot bring a
  // heading to the top without enough content below it.
  return "# Guide\n\n" + filler(10) + "## Install *quickly*\n\n" + filler(10) + "#### Deep `detail`\n\n" +
         filler(10) + "### Configure\n\n" + filler(10) + "# Reference\n\n" + filler(10) + "## Options\n\n" +
         filler(40);
}

// Whether a heading is at the top of the view (within the pixel a fractional layout leaves).
std::string atTheTop(const std::string& id) {
  // The result is turned into a string because the tests compare script results as text. The id is
  // pasted in unescaped, so it must not contain a quote.
  return "String(Math.abs(document.getElementById('" + id + "').getBoundingClientRect().top) <= 1)";
}

class Outline : public ReaderFixture {
 protected:
  // Returns null when the window did not open, so each test asserts on the result before using it.
  ReaderWindow* openOutlined() {
    ScratchFolder::write(document, outlined());
    ReaderWindow* window = open(document);
    if (window != nullptr) {
      gtk_window_present(window->window());
      // The action flips the current state, so it is activated only when the outline is hidden;
      // otherwise it would close an outline that is already showing.
      if (!window->isOutlineVisible()) g_action_group_activate_action(G_ACTION_GROUP(window->window()),
                                                                      "toggle-outline", nullptr);
    }
    return window;
  }
  // Showing the outline is saved in this settings file, so it is removed to keep one test's choice
  // from reaching the next.
  ~Outline() override { g_unlink(app.settings().path().c_str()); }
};

TEST_F(Outline, ShowsTheHeadingsAsATree) {
  ReaderWindow* window = openOutlined();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isOutlineVisible());
  // The number is the nesting depth, not the heading level: Deep detail (level 4) and Configure
  // (level 3) both sit directly under Install, so both have depth 2. Emphasis and code marks are
  // gone from the titles.
  EXPECT_EQ(window->outline().shownRows(), (Rows{{0, "Guide"}, {1, "Install quickly"}, {2, "Deep detail"},
                                                 {2, "Configure"}, {0, "Reference"}, {1, "Options"}}));
  // Remembered for the next window, and the next run.
  EXPECT_TRUE(Settings(app.settings().path()).outlineShown());
}

TEST_F(Outline, ClickingAHeadingBringsItToTheTop) {
  ReaderWindow* window = openOutlined();
  ASSERT_NE(window, nullptr);
  runFor(300);
  // The fifth row, Reference: selected and activated as a click or Enter does.
  g_signal_emit_by_name(window->outline().list(), "activate", 4u);
  EXPECT_TRUE(waitForScript(*window, atTheTop("reference"), "true"));
  EXPECT_NE(evaluate(*window, "String(window.scrollY)"), "0");
}

TEST_F(Outline, ClickingAHeadingBringsItsSourceLineToTheTop) {
  ReaderWindow* window = openOutlined();
  ASSERT_NE(window, nullptr);
  window->toggleMarkdown();
  runFor(300);
  const std::string text = outlined();
  const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(text.find("# Reference")), '\n'));
  g_signal_emit_by_name(window->outline().list(), "activate", 4u);
  GtkTextView* view = window->source().textView();
  const auto topLine = [&] {
    GdkRectangle visible;
    gtk_text_view_get_visible_rect(view, &visible);
    GtkTextIter at;
    // The visible rectangle is already in buffer coordinates, which this call expects. Looking 2
    // pixels below the edge avoids picking a line of which only a sliver remains.
    gtk_text_view_get_line_at_y(view, &at, visible.y + 2, nullptr);
    return gtk_text_iter_get_line(&at);
  };
  EXPECT_TRUE(runUntil([&] { return topLine() == line; }, 3000)) << topLine() << " instead of " << line;
}

TEST_F(Outline, ScrollingThePageSelectsTheSectionInView) {
  ReaderWindow* window = openOutlined();
  ASSERT_NE(window, nullptr);
  runFor(300);
  evaluate(*window, "document.getElementById('configure').scrollIntoView(); 'ok'");
  EXPECT_TRUE(runUntil([&] { return window->outline().selectedAnchor() == "configure"; }, 3000))
      << window->outline().selectedAnchor();
  // Scrolling 200 pixels past the heading puts it above the view, so the selection has to follow
  // the section being read, not a heading on screen.
  evaluate(*window, "window.scrollTo(0, document.getElementById('options').offsetTop + 200); 'ok'");
  EXPECT_TRUE(runUntil([&] { return window->outline().selectedAnchor() == "options"; }, 3000));
}

TEST_F(Outline, GoToHeadingJumpsToWhatIsTyped) {
  ReaderWindow* window = openOutlined();
  ASSERT_NE(window, nullptr);
  runFor(300);
  GtkPopover* popover = window->goToHeading();
  ASSERT_NE(popover, nullptr);
  runFor(300);
  // Its field has the focus: type into it and press Enter.
  GtkWidget* focus = GTK_WIDGET(gtk_root_get_focus(GTK_ROOT(window->window())));
  ASSERT_NE(focus, nullptr);
  // Focus lies on the text widget inside the search entry, so the entry itself is found by
  // climbing from there.
  GtkWidget* field = gtk_widget_get_ancestor(focus, GTK_TYPE_SEARCH_ENTRY);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(gtk_widget_is_ancestor(field, GTK_WIDGET(popover)));
  gtk_editable_set_text(GTK_EDITABLE(field), "cnfg");  // letters in order: Configure
  runFor(400);                                          // the field reports after a short pause
  g_signal_emit_by_name(field, "activate");
  EXPECT_TRUE(waitForScript(*window, atTheTop("configure"), "true"));
}

TEST_F(Outline, AChangeOnDiskUpdatesTheOutlineAndKeepsTheSelection) {
  ReaderWindow* window = openOutlined();
  ASSERT_NE(window, nullptr);
  runFor(300);
  window->outline().selectAnchor("reference");
  ScratchFolder::overwrite(document, outlined() + "## Added later\n\nThe end.\n");
  // The new row shows that the reload has reached the outline. Checking the selection earlier
  // could pass on the old tree.
  ASSERT_TRUE(runUntil([&] { return window->outline().shownRows().size() == 7; }, 5000));
  EXPECT_EQ(window->outline().shownRows().back(), (std::pair<int, std::string>{1, "Added later"}));
  EXPECT_EQ(window->outline().selectedAnchor(), "reference");
}

TEST_F(Outline, ADocumentWithOneHeadingHasNone) {
  // Opened directly, since openOutlined would write the longer document and ask for the outline.
  ScratchFolder::write(document, "# Only one\n\nText.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  GActionGroup* actions = G_ACTION_GROUP(window->window());
  EXPECT_FALSE(g_action_group_get_action_enabled(actions, "toggle-outline"));
  EXPECT_FALSE(g_action_group_get_action_enabled(actions, "go-to-heading"));
  EXPECT_FALSE(window->isOutlineVisible());
}

TEST_F(Outline, Pictures) {
  if (g_getenv("WREN_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "set WREN_SCREENSHOT_DIR to save pictures";
  ReaderWindow* window = openOutlined();
  ASSERT_NE(window, nullptr);
  window->outline().selectAnchor("configure");
  maybeSaveWindowPicture(window->window(), "outline-light.png");
  Appearance::instance().force(true);
  runFor(800);
  maybeSaveWindowPicture(window->window(), "outline-dark.png");
  // The appearance is shared by the whole process, so the forced dark style is lifted before other
  // tests run.
  Appearance::instance().force(std::nullopt);
}

}  // namespace
}  // namespace wren
