// The reader window in a real GTK application under Xvfb: page loading, the picture beside
// the document, the source pane, a change on disk keeping the scroll offset, the welcome
// document. With WREN_SCREENSHOT_DIR set it also saves pictures of the window.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/core/Navigation.h"
#include "app/window/Appearance.h"
#include "app/window/LinkQuestionDialog.h"

namespace wren {
namespace {

using ReaderWindowGUI = ReaderFixture;

// What open() returns has a loaded page, so its text and title are read once, while the pictures,
// which arrive on their own, are polled.
TEST_F(ReaderWindowGUI, ShowsTheDocumentWithItsPictures) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  std::string text = evaluate(*window, "document.body.innerText");
  EXPECT_NE(text.find("Sample Heading"), std::string::npos);
  EXPECT_NE(text.find("The first version."), std::string::npos);
  EXPECT_EQ(evaluate(*window, "document.title"), "Sample.md");
  // The pictures come through the wren-file scheme, also from a path with a space and é.
  EXPECT_TRUE(waitForScript(*window, "String(document.images[0].naturalWidth)", "480"));
  // naturalWidth is 0 until a picture has been decoded, so 480 shows that the bytes arrived and
  // were a readable picture, not just that the element exists.
  EXPECT_TRUE(waitForScript(*window, "String(document.images[1].naturalWidth)", "480"));
  EXPECT_EQ(evaluate(*window, "document.images[0].src"), schemeURLForPath(folder.file("picture.png")));
  // Page scripts are off.
  EXPECT_EQ(evaluate(*window, "String(document.querySelectorAll('script').length)"), "0");
}

TEST_F(ReaderWindowGUI, SourcePaneOpensAtFortyTwoPercentAndFollowsTheMenu) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  // GTK gives widgets their sizes in the main loop, so the window needs some turns of it before
  // the split has a width to measure.
  runFor(200);
  EXPECT_FALSE(window->isMarkdownVisible());

  window->toggleMarkdown();
  runFor(300);
  EXPECT_TRUE(window->isMarkdownVisible());
  int splitWidth = gtk_widget_get_width(GTK_WIDGET(window->split()));
  int position = gtk_paned_get_position(window->split());
  // The expected position is worked out from the width the split really got: 905 pixels give
  // 380.1, rounded to 380, and 379 to 381 pass.
  EXPECT_NEAR(position, std::lround(splitWidth * 0.42), 1);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(window->source().textView());
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  // The text comes back as a new allocation that the caller frees. FALSE leaves out characters
  // hidden by a tag, so the comparison covers what the pane can show.
  char* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  EXPECT_EQ(std::string(shown), window->document().text());
  g_free(shown);
  // The menu's check item and the header bar's toggle follow the pane.
  GVariant* state = g_action_group_get_action_state(G_ACTION_GROUP(window->window()), "toggle-markdown");
  // The state is null when the window has no such action or the action has no state. Otherwise it
  // is a reference to be released here.
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(g_variant_get_boolean(state));
  g_variant_unref(state);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(window->header().markdownButton)));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(window->header().markdownButton), "Hide the Markdown source");

  // The pane takes the focus before it is hidden; without this, the hasFocus() check below would
  // pass without showing that hiding gives the focus up.
  gtk_widget_grab_focus(GTK_WIDGET(window->source().textView()));
  // Hiding goes through the window action, where showing called toggleMarkdown() directly, so both
  // ways in have to keep the pane and the button in step.
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "toggle-markdown", nullptr);
  runFor(100);
  EXPECT_FALSE(window->isMarkdownVisible());
  EXPECT_FALSE(window->source().hasFocus());
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(window->header().markdownButton)));
}

TEST_F(ReaderWindowGUI, AChangeOnDiskReloadsAtTheSameScrollOffset) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  // scrollTo stops at the end of the page, so reading back 600 also proves that the sample is long
  // enough for the offset to mean something.
  ASSERT_TRUE(waitForScript(*window, "window.scrollTo(0, 600); String(window.scrollY)", "600"));

  // Nothing here calls reload(): the window has to notice the new content by itself.
  ScratchFolder::overwrite(document, sampleText("The second version."));
  EXPECT_TRUE(waitForScript(*window, "String(document.body.innerText.includes('The second version.'))", "true"));
  // The new text can be in the page before loading has ended, so the offset is checked only after
  // the load is reported.
  bool loaded = false;
  window->whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 10000));
  EXPECT_TRUE(waitForScript(*window, "String(window.scrollY)", "600"));
}

TEST_F(ReaderWindowGUI, TwoChangesWithinOneLoadKeepTheOffset) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  ASSERT_TRUE(waitForScript(*window, "window.scrollTo(0, 900); String(window.scrollY)", "900"));
  // The file stays as it is and reload() is called directly, which lets the test decide when the
  // second one arrives.
  window->reload(false);
  // The first reload has read the offset and its page is loading: the second arrives now.
  ASSERT_TRUE(runUntil([&] { return !window->preview().pageLoaded(); }, 5000));
  // The page now loading may not have been scrolled yet, so an offset read from it could be 0. The
  // 900 has to carry over from the first reload.
  window->reload(false);
  bool loaded = false;
  window->whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 10000));
  EXPECT_TRUE(waitForScript(*window, "String(window.scrollY)", "900"));
}

TEST_F(ReaderWindowGUI, ADocumentDeletedAndWrittenAgainShowsItsNewText) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  g_unlink(document.c_str());
  // Half a second without the file gives the window time to see the deletion, so the write below
  // is the return of a missing file and not a quick replacement.
  runFor(500);
  ScratchFolder::write(document, sampleText("Written again."));
  EXPECT_TRUE(waitForScript(*window, "String(document.body.innerText.includes('Written again.'))", "true"));
}

TEST_F(ReaderWindowGUI, ANoticeShowsWhileTheFileCannotBeRead) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  // The document's name now names a folder: it cannot be read, and the page stays.
  g_unlink(document.c_str());
  // Reading a folder as a file fails for root too, which removing the read permission would not
  // achieve. The file has to go first, because mkdir fails on a name that exists.
  g_mkdir(document.c_str(), 0755);
  ASSERT_TRUE(runUntil([&] { return window->readProblemShown(); }, 5000));
  EXPECT_NE(evaluate(*window, "document.body.innerText").find("The first version."), std::string::npos);
  g_rmdir(document.c_str());
  ScratchFolder::write(document, sampleText("Readable again."));
  // The notice has to go away once the file is back, again without a call to reload().
  EXPECT_TRUE(runUntil([&] { return !window->readProblemShown(); }, 5000));
  EXPECT_TRUE(waitForScript(*window, "String(document.body.innerText.includes('Readable again.'))", "true"));
}

// Resident memory of this process alone; WebKit's own processes are not counted. From "VmRSS:
// 20480 kB" substr(6) drops the label, and stol skips the blanks and stops at " kB", giving 20480.
// The result is -1 when there is no such line.
long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST_F(ReaderWindowGUI, PicturesThatAreDevicesOrPipesFailWithoutHangingOrGrowing) {
  // Opening a pipe to read normally blocks until something opens it to write, and nothing here
  // does.
  ASSERT_EQ(mkfifo(folder.file("pipe.png").c_str(), 0600), 0);
  // The parent steps climb from the scratch folder to the root, where further ones have no effect.
  // /dev/zero has no end, so reading it to the end would never finish and would keep taking
  // memory.
  ScratchFolder::write(document, "# Pictures\n\n![zero](../../../../../../../dev/zero)\n\n"
                                 "![pipe](pipe.png)\n\n![fine](picture.png)\n");
  const long before = residentKilobytes();
  ReaderWindow* window = open(document);  // fails the test if the page never loads
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(waitForScript(*window, "String(document.images[2].naturalWidth)", "480"));
  runFor(2000);
  // Widths are not negative, so a sum of 0 means that neither picture loaded.
  EXPECT_EQ(evaluate(*window, "String(document.images[0].naturalWidth + document.images[1].naturalWidth)"), "0");
  // The limit is 307200 kB, or 300 MB: room for what loading a page normally takes, but not for a
  // device read without end.
  EXPECT_LT(residentKilobytes() - before, 300 * 1024);
  // Reloading asks again; nothing piles up.
  for (int i = 0; i < 3; ++i) {
    window->reload(false);
    bool loaded = false;
    window->whenPageLoaded([&] { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }, 10000));
  }
  // Measured against the same starting value, so the first load and three reloads share one limit
  // and anything kept by each of them adds up.
  EXPECT_LT(residentKilobytes() - before, 300 * 1024);
}

TEST_F(ReaderWindowGUI, LinksLeavingThePageAreAskedAboutOrShownInTheirFolder) {
  std::vector<std::string> opened;
  std::vector<std::string> shown;
  // Both launcher functions are replaced by ones that only record, so no browser or file manager
  // starts and each click can be traced to the list it reached.
  app.launcher() = {[&](GtkWindow*, const std::string& uri) { opened.push_back(uri); },
                    [&](GtkWindow*, const std::string& path) { shown.push_back(path); }};
  ScratchFolder::write(folder.file("tool.sh"), "#!/bin/sh\n");
  chmod(folder.file("tool.sh").c_str(), 0755);
  ScratchFolder::write(document, "[web](https://example.org/) [shell](ssh://host/) [tool](tool.sh)\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  // The selector matches the href as written in the Markdown, not the resolved address. The wait
  // lets the click travel from the page to the window's decision about it.
  const auto click = [&](const char* href) {
    evaluate(*window, std::string("document.querySelector('a[href=\"") + href + "\"]').click(); 'clicked'");
    runFor(300);
  };
  click("https://example.org/");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
  // The script is executable, and it must reach the list of files shown in their folder while the
  // list of opened addresses stays at one.
  click("tool.sh");
  EXPECT_EQ(shown, std::vector<std::string>{folder.file("tool.sh")});
  EXPECT_EQ(opened.size(), 1u);
  click("ssh://host/");
  EXPECT_EQ(opened.size(), 1u);  // not before the user agrees
  // Each item from the list model is a new reference, released at once. The pointer kept here
  // stays good because GTK holds a toplevel window until it is destroyed.
  AdwMessageDialog* question = nullptr;
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* candidate = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    if (ADW_IS_MESSAGE_DIALOG(candidate)) question = ADW_MESSAGE_DIALOG(candidate);
    g_object_unref(candidate);
  }
  ASSERT_NE(question, nullptr);
  EXPECT_STREQ(adw_message_dialog_get_default_response(question), "cancel");
  ASSERT_TRUE(clickResponse(question, kAccept));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/", "ssh://host/"}));
}

TEST_F(ReaderWindowGUI, WelcomeOpensWhenActivatedAndGivesWayToARealFile) {
  g_application_activate(G_APPLICATION(app.gtk()));
  ASSERT_EQ(app.controller().documents().size(), 1u);
  // A borrowed pointer, owned by the controller: open(document) below replaces this document, so
  // neither it nor its window may be used after that.
  ReaderDocument* welcome = app.controller().documents().front().get();
  EXPECT_TRUE(welcome->isResourceDocument());
  ReaderWindow* window = ReaderApplication::readerWindowOf(*welcome);
  bool loaded = false;
  window->whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 20000));
  EXPECT_NE(evaluate(*window, "document.body.innerText").find("Welcome to Wrenfold Markdown"), std::string::npos);
  EXPECT_TRUE(waitForScript(*window, "String(document.images[0].naturalWidth > 0)", "true"));

  open(document);
  EXPECT_EQ(app.controller().documents().size(), 1u);
  EXPECT_FALSE(app.controller().documents().front()->isResourceDocument());
}

TEST_F(ReaderWindowGUI, LinksToAnchorsStayAndLinksToMarkdownOpenAWindow) {
  // The sample text between the links and the last heading makes the page long enough for the jump
  // to pass 1000 pixels.
  ScratchFolder::write(document, "# Top\n\n[Other](other.md) and [down](#far-below)\n\n" +
                                     sampleText("Links.") + "## Far below\n\nThe end.\n");
  ScratchFolder::write(folder.file("other.md"), "# The other document\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());

  evaluate(*window, "document.querySelector('a[href=\"#far-below\"]').click(); 'clicked'");
  EXPECT_TRUE(waitForScript(*window, "String(window.scrollY > 1000)", "true"));
  EXPECT_EQ(app.controller().documents().size(), 1u);
  // Asked until answered: a busy machine may still be settling the scroll.
  const std::string showsItsEnd = "String(document.body.innerText.includes('The end.'))";
  EXPECT_TRUE(waitForScript(*window, showsItsEnd, "true"));

  evaluate(*window, "document.querySelector('a[href=\"other.md\"]').click(); 'clicked'");
  EXPECT_TRUE(runUntil([&] { return app.controller().find(folder.file("other.md")) != nullptr; }, 5000));
  // The first window still shows its own document.
  EXPECT_TRUE(waitForScript(*window, showsItsEnd, "true"));
}

TEST_F(ReaderWindowGUI, ClosingTheWindowClosesTheDocumentAndRemembersItsSize) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_set_default_size(window->window(), 700, 500);
  runFor(200);
  gtk_window_close(window->window());
  runFor(100);
  EXPECT_TRUE(app.controller().documents().empty());
  // A second Settings object made from the same path shows that the size reached the file and not
  // only the running application's memory.
  EXPECT_EQ(Settings(app.settings().path()).windowSize(), (WindowSize{700, 500}));
  g_unlink(app.settings().path().c_str());  // later windows start at their usual size
}

TEST_F(ReaderWindowGUI, AboutIsOneWindowThatEscapeCloses) {
  app.showAbout();
  app.showAbout();
  int abouts = 0;
  GtkWindow* about = nullptr;
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    // The list of toplevels also holds hidden windows, so the count would reveal a second About
    // window even if it were not showing. g_strcmp0 accepts windows without a title.
    if (g_strcmp0(gtk_window_get_title(window), "About Wrenfold Markdown") == 0) {
      ++abouts;
      about = window;
    }
    g_object_unref(window);
  }
  ASSERT_EQ(abouts, 1);
  runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(about)); }, 3000);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(about)));
  if (const char* folderForPictures = g_getenv("WREN_SCREENSHOT_DIR")) {
    runFor(300);
    saveWindowPicture(about, std::string(folderForPictures) + "/about.png");
  }
  // Escape, delivered as a key press to the window.
  GtkEventController* keys = nullptr;
  // This call returns a new list that is released after the search, unlike the shared list of
  // toplevels above.
  GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(about));
  for (guint i = 0; i < g_list_model_get_n_items(controllers) && keys == nullptr; ++i) {
    auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
    if (GTK_IS_SHORTCUT_CONTROLLER(controller)) {
      // A shortcut controller is itself a list of its shortcuts.
      GListModel* shortcuts = G_LIST_MODEL(controller);
      for (guint j = 0; j < g_list_model_get_n_items(shortcuts); ++j) {
        auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, j));
        GtkShortcutTrigger* trigger = gtk_shortcut_get_trigger(shortcut);
        if (GTK_IS_KEYVAL_TRIGGER(trigger) &&
            gtk_keyval_trigger_get_keyval(GTK_KEYVAL_TRIGGER(trigger)) == GDK_KEY_Escape) {
          // The shortcut's action is activated directly and no key event is sent, so the test does
          // not depend on the window having the input focus.
          gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut), GTK_SHORTCUT_ACTION_EXCLUSIVE,
                                       GTK_WIDGET(about), nullptr);
          keys = controller;
        }
        g_object_unref(shortcut);
      }
    }
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  ASSERT_NE(keys, nullptr) << "no Escape shortcut on the About window";
  runFor(200);
  // Escape hides the window without destroying it, which is why the same pointer can be checked
  // again after the next showAbout().
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(about)));
  app.showAbout();  // it comes back
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(about)));
}

TEST_F(ReaderWindowGUI, Screenshots) {
  const char* folderForPictures = g_getenv("WREN_SCREENSHOT_DIR");
  if (folderForPictures == nullptr) GTEST_SKIP() << "set WREN_SCREENSHOT_DIR to save pictures of the window";
  ReaderWindow* window = activateOnWelcome();  // the welcome document shows every feature
  ASSERT_NE(window, nullptr);
  for (bool dark : {false, true}) {
    Appearance::instance().force(dark);
    for (bool source : {false, true}) {
      // toggleMarkdown() only flips the pane, so it is called just when the pane differs from what
      // this picture needs. The four names run from reader-light.png to reader-dark-source.png.
      if (window->isMarkdownVisible() != source) window->toggleMarkdown();
      runFor(1200);  // the page follows the appearance and lays out again
      std::string name = std::string(folderForPictures) + "/reader-" + (dark ? "dark" : "light") +
                         (source ? "-source" : "") + ".png";
      EXPECT_TRUE(saveWindowPicture(window->window(), name)) << name;
    }
  }
  // The lower half of the page: task list, table, code, quotation, footnotes.
  Appearance::instance().force(std::nullopt);
  // The loop ends with the source pane open; this closes it so that the page has the full width
  // again.
  window->toggleMarkdown();
  runFor(1200);
  evaluate(*window, "document.querySelectorAll('h3')[0].scrollIntoView(); String(window.scrollY)");
  runFor(400);
  EXPECT_TRUE(saveWindowPicture(window->window(), std::string(folderForPictures) + "/reader-light-lower.png"));
  // The target lies past the last possible offset, and the browser stops at the end of the page.
  evaluate(*window, "window.scrollTo(0, document.body.scrollHeight); String(window.scrollY)");
  runFor(600);
  EXPECT_TRUE(saveWindowPicture(window->window(), std::string(folderForPictures) + "/reader-light-end.png"));
}

}  // namespace
}  // namespace wren
