// Zoom, find, dropped files and the context menu in real windows under Xvfb. Real input
// (xdotool) drives the wheel, the drag and the right click.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/window/Focus.h"
#include "app/window/PreviewContextMenu.h"

namespace wren {
namespace {

using ZoomFindGUI = ReaderFixture;

// Read from the web view itself, so a test sees the scale the page really has and not just what
// the settings say; 1.0 is unscaled.
double pageZoom(ReaderWindow& window) { return webkit_web_view_get_zoom_level(window.preview().view()); }

// Goes through the window's action group by name, so the tests exercise the actions themselves and
// not the methods behind them.
void activate(ReaderWindow& window, const char* action) {
  g_action_group_activate_action(G_ACTION_GROUP(window.window()), action, nullptr);
}

bool enabled(ReaderWindow& window, const char* action) {
  return g_action_group_get_action_enabled(G_ACTION_GROUP(window.window()), action);
}

// Zoom is one value for the whole app: the steps are taken in one window and the result is read in
// the other, in both directions.
TEST_F(ZoomFindGUI, ZoomAppliesToEveryWindowIsRememberedAndStaysWithinTheLimits) {
  ScratchFolder::write(folder.file("Other.md"), "# Other\n");
  ReaderWindow* first = open(document);
  ReaderWindow* second = open(folder.file("Other.md"));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  // Only the second window has its Markdown pane toggled, so the loop below checks the source zoom
  // both with and without that.
  second->toggleMarkdown();
  activate(*first, "zoom-in");
  activate(*first, "zoom-in");
  for (ReaderWindow* window : {first, second}) {
    // Each step multiplies by 1.1, so two steps from 1.0 give 1.1 × 1.1 = 1.21. The product is not
    // exact in binary floating point, hence the tolerance.
    EXPECT_NEAR(pageZoom(*window), 1.21, 1e-9);
    EXPECT_NEAR(window->source().zoom(), 1.21, 1e-9);
  }
  // A new Settings object on the same path, so the value has to come from what was stored and not
  // from the object the app already holds.
  EXPECT_NEAR(Settings(app.settings().path()).storedZoom(), 1.21, 1e-9);  // what a restart reads
  activate(*second, "actual-size");
  EXPECT_DOUBLE_EQ(pageZoom(*first), 1.0);

  // More steps than the range needs: 1.1 to the 11th is about 2.85 and to the 12th about 3.14, so
  // the twelfth step already meets the ceiling of 3.0 and the rest must leave it there.
  for (int i = 0; i < 20; ++i) activate(*first, "zoom-in");
  EXPECT_DOUBLE_EQ(pageZoom(*second), 3.0);
  EXPECT_FALSE(enabled(*second, "zoom-in"));
  EXPECT_TRUE(enabled(*second, "zoom-out"));
  // From 3.0 down to 0.5 is a factor of 6, which takes 19 steps of 1.1; thirty go well past the
  // floor.
  for (int i = 0; i < 30; ++i) activate(*first, "zoom-out");
  EXPECT_DOUBLE_EQ(pageZoom(*second), 0.5);
  EXPECT_FALSE(enabled(*first, "zoom-out"));
  // Reset first, delete second: a zoom action stores its value, so the other order would write the
  // file again and could hand a zoom on to a later test.
  activate(*first, "actual-size");
  g_unlink(app.settings().path().c_str());
}

TEST_F(ZoomFindGUI, ControlAndTheMouseWheelZoomThePreview) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  // The id is the X window that xdotool aims at; 0 means there is none to send input to, and the
  // test is skipped, not failed.
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  // Wheel up over the page with Control held: one step in.
  ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(id) + " 500 400 keydown ctrl click 4 keyup ctrl"));
  // The wheel event (button 4 is wheel up in X) comes back through the X server, so the zoom
  // changes some time after xdotool was started; the main loop has to run until it does.
  EXPECT_TRUE(runUntil([&] { return std::abs(pageZoom(*window) - 1.1) < 1e-9; }, 3000)) << pageZoom(*window);
  activate(*window, "actual-size");
  g_unlink(app.settings().path().c_str());
}

// Two matches in different case, in separate paragraphs, so that the count shows case is ignored
// and each step can be told from the last by its paragraph.
TEST_F(ZoomFindGUI, FindInThePreviewCountsMovesAndFails) {
  ScratchFolder::write(document, "# Find\n\nA needle here.\n\nAnother NEEDLE there.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  PreviewFind& find = window->previewFind();
  // Runs one search step and waits for its end. The counter is read before the step starts,
  // because the search finishes asynchronously and a later reading could already include it. The
  // step is a member pointer so that next and previous share the wait.
  const auto search = [&](void (PreviewFind::*step)()) {
    const unsigned before = find.searchesFinished();
    (find.*step)();
    return runUntil([&] { return find.searchesFinished() > before; }, 5000);
  };
  find.setQuery("needle");
  ASSERT_TRUE(search(&PreviewFind::findNext));
  EXPECT_EQ(find.matchCount(), 2u);
  // Tells which paragraph holds the selection. In "A needle here." the lower-case "eedle" is at
  // index 3, so the answer is "true"; "Another NEEDLE there." does not contain it, indexOf gives
  // -1 and the answer is "false".
  const auto selectionOffset = [&] {
    return evaluate(*window, "String(window.getSelection().anchorNode.textContent.indexOf('eedle') > 2)");
  };
  // Whichever match comes first is taken as the reference, so the test does not depend on where
  // the search begins.
  const std::string first = selectionOffset();
  ASSERT_TRUE(search(&PreviewFind::findNext));
  EXPECT_NE(selectionOffset(), first);  // the other paragraph
  ASSERT_TRUE(search(&PreviewFind::findPrevious));
  EXPECT_EQ(selectionOffset(), first);

  find.setQuery("absent");
  // A search without a match must count as finished too, or this wait would run out; the failure
  // itself is read from the flag and from the entry's error style.
  ASSERT_TRUE(search(&PreviewFind::findNext));
  EXPECT_TRUE(find.lastSearchFailed());
  EXPECT_TRUE(gtk_widget_has_css_class(window->header().searchEntry, "error"));

  // An empty field takes the focus instead of searching, and opens the find bar to do so.
  find.setQuery("");
  // Closed beforehand, so that finding it shown at the end proves the action opened it.
  gtk_search_bar_set_search_mode(window->header().findBar, FALSE);
  gtk_window_present(window->window());
  activate(*window, "find-next");
  EXPECT_TRUE(runUntil([&] { return holdsFocus(window->header().searchEntry); }, 2000));
  EXPECT_TRUE(window->isFindBarShown());
}

// The same find actions serve the page and the source pane; the focus decides which of them is
// searched, so the focus is set and checked before each stage.
TEST_F(ZoomFindGUI, FindInTheSourcePaneSelectsTheMatch) {
  ScratchFolder::write(document, "# Source\n\nfirst target line\nsecond target line\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  window->toggleMarkdown();
  // The pane has to be shown before it can take the focus, and the main loop then runs briefly so
  // the change settles before "find" looks at it.
  gtk_widget_grab_focus(GTK_WIDGET(window->source().textView()));
  runFor(200);
  ASSERT_TRUE(window->sourceHasFocus());
  activate(*window, "find");
  runFor(200);
  SourceFindBar& bar = window->source().findBar();
  EXPECT_TRUE(bar.hasFocus());
  // The query is in capitals and the text is not, so a count of 2 also shows that case is ignored
  // here. The count is there as soon as the query is set, with no wait.
  bar.setQuery("TARGET");
  EXPECT_EQ(bar.matchCount(), 2);
  activate(*window, "find-next");  // the find bar has the focus: the source is searched
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(window->source().textView());
  GtkTextIter start;
  GtkTextIter end;
  // Returns FALSE when nothing is selected, so this also asserts that the match was selected and
  // not merely scrolled to.
  ASSERT_TRUE(gtk_text_buffer_get_selection_bounds(buffer, &start, &end));
  char* selected = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  EXPECT_STREQ(selected, "target");
  g_free(selected);
  // Matches are numbered from 1: the three steps give 1, 2 and then 1 again.
  EXPECT_EQ(bar.currentMatch(), 1);
  activate(*window, "find-next");
  EXPECT_EQ(bar.currentMatch(), 2);
  activate(*window, "find-next");
  EXPECT_EQ(bar.currentMatch(), 1);  // around the end
  maybeSaveWindowPicture(window->window(), "source-find-bar.png");
}

TEST_F(ZoomFindGUI, UseSelectionForFindFillsTheFieldWithoutSearching) {
  ScratchFolder::write(document, "# Pick\n\nSelect this phrase please.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  // "Select " is 7 characters and "this phrase" 11, so the range from 7 to 18 covers exactly the
  // phrase. The closing 'ok' gives the script a plain string as its result.
  evaluate(*window,
           "const r = document.createRange(); const t = document.querySelector('p').firstChild;"
           "r.setStart(t, 7); r.setEnd(t, 18); getSelection().removeAllRanges(); getSelection().addRange(r); 'ok'");
  const unsigned before = window->previewFind().searchesFinished();
  activate(*window, "use-selection-for-find");
  EXPECT_TRUE(runUntil([&] { return window->previewFind().query() == "this phrase"; }, 3000));
  // A search started by mistake would finish late, so it gets half a second to show up in the
  // counter before the two values are compared.
  runFor(500);
  EXPECT_EQ(window->previewFind().searchesFinished(), before);
}

TEST_F(ZoomFindGUI, FilesDraggedOntoThePreviewOpenWhenTheyAreMarkdown) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long reader = presentForInput(*window);
  if (reader == 0) GTEST_SKIP() << "needs an X11 display";
  // The pointer positions of the drag below are screen coordinates, so the reader must sit at a
  // known place: the top left corner.
  xdotool("windowmove " + std::to_string(reader) + " 0 0");

  struct Case {
    std::vector<std::string> files;  // offered by the drag, in this order
    std::vector<std::string> opened;
  };
  // A Markdown file alone, another kind alone, and both mixed: in the mixed drag the picture must
  // neither open nor keep the others from opening.
  const Case cases[] = {
      {{"First.md"}, {"First.md"}},
      {{"picture.png"}, {}},
      {{"picture.png", "Second.md", "Third.markdown"}, {"Second.md", "Third.markdown"}},
  };
  for (const Case& c : cases) {
    std::vector<GFile*> files;
    for (const std::string& name : c.files) {
      // Only the Markdown files are created; the picture is offered as a path with nothing behind
      // it. Both endings are tested because "Third.markdown" does not end in "md".
      if (name.ends_with("md") || name.ends_with("markdown")) ScratchFolder::write(folder.file(name), "# " + name + "\n");
      files.push_back(g_file_new_for_path(folder.file(name).c_str()));
    }
    // A small window of the test offers the files for dragging, as a file manager would.
    GtkWidget* source = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(source), 160, 120);
    GtkWidget* handle = gtk_label_new("Drag me");
    gtk_window_set_child(GTK_WINDOW(source), handle);
    GtkDragSource* drag = gtk_drag_source_new();
    GdkFileList* list = gdk_file_list_new_from_array(files.data(), files.size());
    GdkContentProvider* content = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
    // The provider has its own copy of the list, and the list its own references to the files, so
    // everything made here is released once it has been handed on.
    g_boxed_free(GDK_TYPE_FILE_LIST, list);
    for (GFile* file : files) g_object_unref(file);
    gtk_drag_source_set_content(drag, content);
    gtk_drag_source_set_actions(drag, GDK_ACTION_COPY);
    g_object_unref(content);
    // The handler writes through a pointer to this local, so the source window is destroyed at the
    // end of the same round, before the flag goes out of scope.
    bool ended = false;
    g_signal_connect(drag, "drag-end", G_CALLBACK(+[](GtkDragSource*, GdkDrag*, gboolean, bool* flag) { *flag = true; }),
                     &ended);
    // The label takes over the drag source here, which is why it is not unreferenced like the
    // content.
    gtk_widget_add_controller(handle, GTK_EVENT_CONTROLLER(drag));
    gtk_window_present(GTK_WINDOW(source));
    runFor(400);
    // Placed at 1100,100 with a size of 160 by 120, the window has its middle at 1180,160, where
    // the drag below presses the button.
    xdotool("windowmove " + std::to_string(xid(GTK_WINDOW(source))) + " 1100 100");
    runFor(200);
    // Source and target both live in this process, so the main loop has to turn while the pointer
    // moves. The first move of 30 pixels with the button down passes GTK's drag threshold; the
    // later ones, with pauses, give the reader motion events before the release at 500,400.
    xdotoolMeanwhile("mousemove 1180 160 sleep 0.2 mousedown 1 sleep 0.2 mousemove 1150 160 sleep 0.1 "
                     "mousemove 1100 180 sleep 0.2 mousemove 900 250 sleep 0.2 mousemove 600 350 sleep 0.3 "
                     "mousemove 500 400 sleep 0.3 mouseup 1");
    ASSERT_TRUE(runUntil([&] { return ended; }, 8000));
    // The drop opens its files a moment after the drag ends; a busy machine takes longer.
    runUntil([&] {
      return std::all_of(c.opened.begin(), c.opened.end(),
                         [&](const std::string& name) { return app.controller().find(folder.file(name)) != nullptr; });
    }, 3000);
    // With nothing expected, the wait above is over at once, so this pause is what gives a wrongly
    // opened file time to appear.
    runFor(300);
    // Goes through the files offered, not those expected, so a file that should have stayed closed
    // is checked as well.
    for (const std::string& name : c.files) {
      const bool expected = std::find(c.opened.begin(), c.opened.end(), name) != c.opened.end();
      EXPECT_EQ(app.controller().find(folder.file(name)) != nullptr, expected) << name;
    }
    gtk_window_destroy(GTK_WINDOW(source));
    runFor(100);
  }
}

TEST_F(ZoomFindGUI, TheContextMenuKeepsOnlyWhatAReadOnlyPageNeeds) {
  const WebKitContextMenuAction all[] = {
      WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};
  // Separators stand before, between and after the entries, so removing entries leaves runs of
  // them and strays at both ends for the pruning to clear up.
  WebKitContextMenu* menu = webkit_context_menu_new();
  webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  for (WebKitContextMenuAction action : all) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(action));
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  }
  // An entry WebKit offers disabled (as "Copy Link with Highlight" over a selection in a
  // page without a web address), and one of its own without a stock action.
  GSimpleAction* disabled = g_simple_action_new("copy-link-with-highlight", nullptr);
  g_simple_action_set_enabled(disabled, FALSE);
  webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(disabled), "Copy Link with Highlight",
                                                                              nullptr));
  GSimpleAction* custom = g_simple_action_new("something-of-webkit", nullptr);
  webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(custom), "Something", nullptr));
  // The menu items hold their own references to the two actions, so these can go before the menu
  // is pruned.
  g_object_unref(disabled);
  g_object_unref(custom);
  pruneContextMenu(menu);
  std::vector<int> kept;  // -1 for a separator
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    // A separator has no stock action to report, so it is recognised first and marked -1.
    kept.push_back(webkit_context_menu_item_is_separator(item) ? -1 : webkit_context_menu_item_get_stock_action(item));
  }
  g_object_unref(menu);
  // Of the twelve stock entries four remain, in their first order, with a single separator between
  // neighbours and none at the ends; the disabled entry and the one without a stock action are
  // gone.
  EXPECT_EQ(kept, (std::vector<int>{WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, -1,
                                    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, -1,
                                    WEBKIT_CONTEXT_MENU_ACTION_COPY, -1, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}));
}

TEST_F(ZoomFindGUI, ARightClickOnALinkOffersNoNewWindowOrDownload) {
  ScratchFolder::write(document, "# Menu\n\n[A link](https://example.org/) to right-click.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  std::vector<int> shown;
  // Connected to run after the ordinary handlers, so the entries are read once the reader has
  // changed the menu, as the user would get them.
  gulong handler = g_signal_connect_after(window->preview().view(), "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, std::vector<int>* out) -> gboolean {
        for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i) {
          out->push_back(webkit_context_menu_item_get_stock_action(webkit_context_menu_get_item_at_position(menu, i)));
        }
        return TRUE;  // no menu on screen
      }), &shown);
  // A point 5 pixels inside the link and halfway down it, sent back as "x y" in the page's own
  // coordinates.
  const std::string where = evaluate(*window, "const r = document.querySelector('a').getBoundingClientRect();"
                                              "Math.round(r.left + 5) + ' ' + Math.round(r.top + r.height / 2)");
  // The page starts below the header bar: from the page's corner to the window's.
  const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t corner;
  ASSERT_TRUE(gtk_widget_compute_point(window->preview().widget(), GTK_WIDGET(window->window()), &origin, &corner));
  // The two numbers are split at the space and moved by the page's corner. If the page says "45
  // 120" and its corner is at 0,47 in the window, the click goes to 45,167.
  const int x = std::stoi(where.substr(0, where.find(' '))) + static_cast<int>(corner.x);
  const int y = std::stoi(where.substr(where.find(' ') + 1)) + static_cast<int>(corner.y);
  xdotool("mousemove --window " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " click 3");
  ASSERT_TRUE(runUntil([&] { return !shown.empty(); }, 5000));
  g_signal_handler_disconnect(window->preview().view(), handler);
  EXPECT_NE(std::find(shown.begin(), shown.end(), WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD), shown.end());
  // These are looked for one by one, so the test does not fix what else WebKit may offer on a
  // link.
  for (int removed : {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
                      WEBKIT_CONTEXT_MENU_ACTION_RELOAD, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}) {
    EXPECT_EQ(std::find(shown.begin(), shown.end(), removed), shown.end()) << removed;
  }
}

TEST_F(ZoomFindGUI, ARightClickOnASelectionOffersOnlyWhatWorks) {
  ScratchFolder::write(document, "# Menu\n\nSome words to select and copy.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  // Filled by the handler: the stock action of each entry in order, and whether some entry could
  // not be used.
  struct Shown {
    std::vector<int> actions;
    bool anyDisabled = false;
  } shown;
  gulong handler = g_signal_connect_after(window->preview().view(), "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, Shown* out) -> gboolean {
        for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i) {
          WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
          out->actions.push_back(webkit_context_menu_item_get_stock_action(item));
          GAction* action = webkit_context_menu_item_get_gaction(item);
          // An entry may come without an action, which is not counted as disabled.
          if (action != nullptr && !g_action_get_enabled(action)) out->anyDisabled = true;
        }
        return TRUE;  // no menu on screen
      }), &shown);
  // Selects the first 10 characters, "Some words", and returns a point 8 pixels inside their box:
  // the right click must land on the selection to get the menu that belongs to it.
  const std::string where = evaluate(*window, "const r = document.createRange(); const t = document.querySelector('p').firstChild;"
                                              "r.setStart(t, 0); r.setEnd(t, 10); getSelection().removeAllRanges(); getSelection().addRange(r);"
                                              "const b = r.getBoundingClientRect(); Math.round(b.left + 8) + ' ' + Math.round(b.top + b.height / 2)");
  const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t corner;
  ASSERT_TRUE(gtk_widget_compute_point(window->preview().widget(), GTK_WIDGET(window->window()), &origin, &corner));
  const int x = std::stoi(where.substr(0, where.find(' '))) + static_cast<int>(corner.x);
  const int y = std::stoi(where.substr(where.find(' ') + 1)) + static_cast<int>(corner.y);
  xdotool("mousemove --window " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " click 3");
  ASSERT_TRUE(runUntil([&] { return !shown.actions.empty(); }, 5000));
  g_signal_handler_disconnect(window->preview().view(), handler);
  // The whole list is compared, so an extra entry or a leftover separator fails the test too.
  EXPECT_EQ(shown.actions, std::vector<int>{WEBKIT_CONTEXT_MENU_ACTION_COPY});
  EXPECT_FALSE(shown.anyDisabled);
}

}  // namespace
}  // namespace wren
