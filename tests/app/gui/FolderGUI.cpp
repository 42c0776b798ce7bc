// Reading a folder under Xvfb: the files panel of a project, documents shown in one window
// with Back and Forward, the preference for links, and the search across the folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/core/DocumentTitle.h"
#include "app/core/LocalFileRules.h"
#include "app/core/PagePieces.h"
#include "app/window/Appearance.h"
#include "app/window/PreviewPieces.h"

namespace wren {
namespace {

using Rows = std::vector<std::pair<int, std::string>>;

std::string longDocument(const std::string& title, const std::string& extra = "") {
  std::string text = "# " + title + "\n\n" + extra + "\n\n";
  for (int i = 1; i <= 150; ++i) text += "Paragraph " + std::to_string(i) + " of " + title + ", long enough.\n\n";
  return text;
}

class Folder : public ReaderFixture {
 protected:
  Folder() {
    for (const char* path : {"project/.git", "project/docs/guide", "project/node_modules/pkg", "project/empty"}) {
      g_mkdir_with_parents(folder.file(path).c_str(), 0755);
    }
    ScratchFolder::write(readme, longDocument("Project", "See [the intro](docs/intro.md) and [setup](docs/10-setup.md)."));
    ScratchFolder::write(intro, longDocument("Intro", "Back to [the readme](../README.md). The word zephyr."));
    ScratchFolder::write(folder.file("project/docs/10-setup.md"), longDocument("Setup"));
    ScratchFolder::write(folder.file("project/docs/2-usage.md"), longDocument("Usage", "zephyr zephyr"));
    ScratchFolder::write(folder.file("project/docs/guide/deep.md"), longDocument("Deep", "Zephyr again."));
    ScratchFolder::write(folder.file("project/node_modules/pkg/README.md"), "zephyr\n");
    ScratchFolder::write(folder.file("project/empty/notes.json"), "zephyr\n");
  }
  ~Folder() override { g_unlink(app.settings().path().c_str()); }

  bool waitForFiles(ReaderWindow& window) {
    return runUntil([&] { return !window.files().busy(); }, 10000);
  }
  bool waitForDocument(ReaderWindow& window, const std::string& path) {
    const bool shown = runUntil([&] { return window.document().path() == path; }, 10000);
    bool loaded = false;
    window.whenPageLoaded([&] { loaded = true; });
    return shown && runUntil([&] { return loaded; }, 10000);
  }
  double scrollY(ReaderWindow& window) { return std::stod(evaluate(window, "String(window.scrollY)")); }

  std::string readme = folder.file("project/README.md");
  std::string intro = folder.file("project/docs/intro.md");
};

TEST_F(Folder, ThePanelShowsTheProjectLazilyWithTheDocumentRevealed) {
  ReaderWindow* window = open(intro);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitForFiles(*window));
  // A repository with several documents: shown without being asked.
  ASSERT_TRUE(runUntil([&] { return window->isFilesPanelVisible(); }, 5000));
  // README first, folders without documents and node_modules left out; docs was opened to
  // reveal the document, its subfolder was not (nothing under it is listed yet).
  EXPECT_EQ(window->files().shownRows(), (Rows{{0, "README.md"}, {0, "docs/"}, {1, "2-usage.md"},
                                               {1, "10-setup.md"}, {1, "guide/"}, {1, "intro.md"}}));
  EXPECT_EQ(window->files().selectedPath(), *realPathOf(intro));
  window->files().expandRow(4);
  ASSERT_TRUE(waitForFiles(*window));
  EXPECT_EQ(window->files().shownRows()[5], (std::pair<int, std::string>{2, "deep.md"}));

  // A document created in an open folder appears; one deleted goes.
  ScratchFolder::write(folder.file("project/docs/3-new.md"), "# New\n");
  g_unlink(folder.file("project/docs/10-setup.md").c_str());
  EXPECT_TRUE(runUntil([&] {
    const Rows rows = window->files().shownRows();
    return rows.size() > 3 && rows[3].second == "3-new.md" && rows[4].second == "guide/";
  }, 10000));

  // Typing filters the whole project to a flat list of matching names.
  gtk_editable_set_text(window->files().filter(), "DEEP");
  EXPECT_TRUE(runUntil([&] { return window->files().shownRows() == Rows{{0, "docs/guide/deep.md"}}; }, 10000));
}

TEST_F(Folder, HiddenOnceTheUserHidesItAndForALooseFolder) {
  g_mkdir_with_parents(folder.file("loose").c_str(), 0755);
  ScratchFolder::write(folder.file("loose/a.md"), "# A\n");
  ScratchFolder::write(folder.file("loose/b.md"), "# B\n");
  ReaderWindow* loose = open(folder.file("loose/a.md"));
  ASSERT_NE(loose, nullptr);
  ASSERT_TRUE(waitForFiles(*loose));
  runFor(100);
  EXPECT_FALSE(loose->isFilesPanelVisible());  // not a repository: only when asked for

  ReaderWindow* window = open(readme);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(runUntil([&] { return window->isFilesPanelVisible(); }, 5000));
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "toggle-files", nullptr);
  EXPECT_FALSE(window->isFilesPanelVisible());
  EXPECT_EQ(Settings(app.settings().path()).filesPanelShown(), false);
}

TEST_F(Folder, BackAndForwardReturnToEachDocumentWhereItWasScrolled) {
  ReaderWindow* window = open(readme);
  ASSERT_NE(window, nullptr);
  evaluate(*window, "window.scrollTo(0, 900); 'ok'");
  ASSERT_TRUE(waitForScript(*window, "String(window.scrollY)", "900"));

  // Chosen in the panel: shown in this window, at its top; the first document is closed.
  window->files().onOpen(intro, false);
  ASSERT_TRUE(waitForDocument(*window, intro));
  EXPECT_EQ(app.controller().documents().size(), 1u);
  EXPECT_EQ(ReaderApplication::readerWindowOf(window->document()), window);
  EXPECT_EQ(gtk_window_get_title(window->window()), nameWithFolder(intro));
  EXPECT_EQ(scrollY(*window), 0);
  evaluate(*window, "window.scrollTo(0, 400); 'ok'");
  ASSERT_TRUE(waitForScript(*window, "String(window.scrollY)", "400"));

  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "go-back", nullptr);
  ASSERT_TRUE(waitForDocument(*window, readme));
  EXPECT_TRUE(waitForScript(*window, "String(window.scrollY)", "900"));
  EXPECT_TRUE(g_action_group_get_action_enabled(G_ACTION_GROUP(window->window()), "go-forward"));
  EXPECT_FALSE(g_action_group_get_action_enabled(G_ACTION_GROUP(window->window()), "go-back"));

  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "go-forward", nullptr);
  ASSERT_TRUE(waitForDocument(*window, intro));
  EXPECT_TRUE(waitForScript(*window, "String(window.scrollY)", "400"));

  // A document of the history deleted since: the step is refused and the window stays.
  g_unlink(readme.c_str());
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "go-back", nullptr);
  runFor(300);
  EXPECT_EQ(window->document().path(), intro);
  EXPECT_EQ(window->history().current().path, intro);
}

// A document long enough to be shown a piece at a time: Back comes to the place it was
// scrolled to, far below its first pieces.
TEST_F(Folder, BackIntoALongDocumentComesToItsPlace) {
  std::string text = "# Long\n\n";
  for (int i = 1; text.size() < kPiecesFromTextBytes + 64 * 1024; ++i) {
    text += "## Section " + std::to_string(i) + "\n\n";
    for (int p = 0; p < 4; ++p) text += "A paragraph of section " + std::to_string(i) + ", long enough to fill a line or two.\n\n";
  }
  const std::string longPath = folder.file("project/docs/long.md");
  ScratchFolder::write(longPath, text);
  ReaderWindow* window = open(longPath);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(evaluate(*window, "String(document.querySelector('article[data-pieces]') !== null)"), "true");
  const std::string place =
      "(() => { const h = document.getElementById('section-1500');"
      " return h ? String(Math.abs(h.getBoundingClientRect().top + 120) <= 2) : 'missing'; })()";
  window->preview().pieces().revealAnchor("section-1500");
  ASSERT_TRUE(waitForScript(
      *window, "String(Math.abs(document.getElementById('section-1500').getBoundingClientRect().top) < 2)", "true"));
  evaluate(*window, "window.scrollBy(0, 120); 'moved'");
  ASSERT_TRUE(waitForScript(*window, place, "true"));

  window->files().onOpen(intro, false);
  ASSERT_TRUE(waitForDocument(*window, intro));
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "go-back", nullptr);
  ASSERT_TRUE(waitForDocument(*window, longPath));
  EXPECT_TRUE(waitForScript(*window, place, "true")) << evaluate(*window, place);
}

// As a reader does it: scroll, click a link (the preference on), jump to a footnote, and
// come back with the mouse's back button and Alt+Left.
TEST_F(Folder, BackAfterFollowingLinksReturnsToTheSamePlace) {
  ScratchFolder::write(readme, longDocument("Project", "See [the intro](docs/intro.md).") +
                                   "Jump [to the note](#the-note).\n\n" + longDocument("More") +
                                   "## The note\n\nHere.\n\n" + longDocument("Tail"));
  app.settings().setOpenLinksInWindow(true);
  ReaderWindow* window = open(readme);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";

  // A jump inside the page, then Back: the place before the jump.
  evaluate(*window, "document.querySelector('a[href=\"#the-note\"]').scrollIntoView(); window.scrollBy(0, -200); 'ok'");
  const double beforeJump = scrollY(*window);
  ASSERT_GT(beforeJump, 1000);
  click(*window, id, "a[href=\"#the-note\"]");
  ASSERT_TRUE(runUntil([&] { return scrollY(*window) > beforeJump + 100; }, 10000));
  EXPECT_EQ(window->document().path(), readme);
  ASSERT_TRUE(window->history().canGoBack());
  // A key sent in the same breath as the focus can be lost on the way.
  xdotool("windowfocus " + std::to_string(id));
  runFor(150);
  xdotool("key alt+Left");
  EXPECT_TRUE(runUntil([&] { return scrollY(*window) == beforeJump; }, 10000)) << scrollY(*window);

  // A link to another document, then the mouse's back button: the same place again.
  evaluate(*window, "window.scrollTo(0, 0); 'ok'");
  ASSERT_TRUE(waitForScript(*window, "String(window.scrollY)", "0"));
  evaluate(*window, "window.scrollTo(0, 120); 'ok'");
  ASSERT_TRUE(waitForScript(*window, "String(window.scrollY)", "120"));
  click(*window, id, "a[href=\"docs/intro.md\"]");
  ASSERT_TRUE(waitForDocument(*window, intro));
  EXPECT_EQ(app.controller().documents().size(), 1u);
  xdotool("mousemove --window " + std::to_string(id) + " 600 400 click 8");
  ASSERT_TRUE(waitForDocument(*window, readme));
  EXPECT_TRUE(waitForScript(*window, "String(window.scrollY)", "120"));
}

TEST_F(Folder, LinksFollowThePreferenceAndAMiddleClickOpensANewWindow) {
  ReaderWindow* window = open(readme);
  ASSERT_NE(window, nullptr);
  const std::string introURL = "wren-file://" + intro;
  // Off (the default): another window.
  window->preview().onOpenLink(introURL, false);
  ASSERT_TRUE(runUntil([&] { return app.controller().documents().size() == 2; }, 10000));
  EXPECT_EQ(window->document().path(), readme);
  app.controller().close(app.controller().find(intro));

  app.settings().setOpenLinksInWindow(true);
  window->preview().onOpenLink(introURL, false);
  ASSERT_TRUE(waitForDocument(*window, intro));
  EXPECT_EQ(app.controller().documents().size(), 1u);
  EXPECT_TRUE(window->history().canGoBack());

  // A middle click or Ctrl+click: a new window whatever the preference.
  window->preview().onOpenLink("wren-file://" + readme, true);
  ASSERT_TRUE(runUntil([&] { return app.controller().documents().size() == 2; }, 10000));
  EXPECT_EQ(window->document().path(), intro);
}

TEST_F(Folder, SearchStreamsGroupedResultsAndOpensAMatch) {
  ReaderWindow* window = open(readme);
  ASSERT_NE(window, nullptr);
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "search-folder", nullptr);
  EXPECT_TRUE(window->isFolderSearchVisible());
  FolderSearchPanel& search = window->folderSearch();
  gtk_editable_set_text(search.field(), "zephyr");
  ASSERT_TRUE(runUntil([&] { return search.searchesStarted() == 1 && !search.searching(); }, 10000));
  std::vector<std::string> rows = search.shownRows();
  std::sort(rows.begin(), rows.end());
  // Grouped by document, node_modules and other files left out.
  EXPECT_EQ(rows, (std::vector<std::string>{"3: Back to [the readme](../README.md). The word zephyr.",
                                            "3: Zephyr again.", "3: zephyr zephyr", "docs/2-usage.md",
                                            "docs/guide/deep.md", "docs/intro.md"}))
      << ::testing::PrintToString(search.shownRows());
  EXPECT_EQ(search.status(), "4 matches in 3 documents");

  // Match Case narrows it; a changed text replaces the results.
  gtk_toggle_button_set_active(search.matchCase(), TRUE);
  ASSERT_TRUE(runUntil([&] { return search.searchesStarted() == 2 && !search.searching(); }, 10000));
  rows = search.shownRows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"3: Back to [the readme](../README.md). The word zephyr.",
                                            "3: zephyr zephyr", "docs/2-usage.md", "docs/intro.md"}));
  gtk_editable_set_text(search.field(), "nothing like this");
  ASSERT_TRUE(runUntil([&] { return search.searchesStarted() == 3 && !search.searching(); }, 10000));
  EXPECT_TRUE(search.shownRows().empty());
  EXPECT_EQ(search.status(), "No matches");

  // Choosing a match shows its document with the find bar holding the text.
  gtk_toggle_button_set_active(search.matchCase(), FALSE);
  gtk_editable_set_text(search.field(), "again");
  ASSERT_TRUE(runUntil([&] { return search.searchesStarted() == 5 && !search.searching(); }, 10000));
  ASSERT_EQ(search.shownRows().size(), 2u);
  g_signal_emit_by_name(search.list(), "activate", 1u);
  ASSERT_TRUE(waitForDocument(*window, folder.file("project/docs/guide/deep.md")));
  EXPECT_TRUE(window->isFindBarShown());
  EXPECT_EQ(window->previewFind().query(), "again");
  EXPECT_TRUE(runUntil([&] { return window->previewFind().matchCount() == 1; }, 10000));
}

TEST_F(Folder, WhatCannotBeReadIsSaidAndTheWindowGoesOn) {
  g_mkdir_with_parents(folder.file("project/closed").c_str(), 0755);
  ScratchFolder::write(folder.file("project/closed/secret.md"), "# Secret\n");
  chmod(folder.path().c_str(), 0755);
  chmod(folder.file("project").c_str(), 0755);
  chmod(folder.file("project/closed").c_str(), 0);
  ReaderWindow* window = open(readme);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitForFiles(*window));
  // Root reads every folder; the listing itself is checked as an ordinary user elsewhere.
  if (geteuid() != 0) {
    EXPECT_NE(window->files().problem().find("closed"), std::string::npos);
  }
  chmod(folder.file("project/closed").c_str(), 0755);

  // The document's own folder deleted while it is shown: the panel says so, nothing breaks.
  window->files().expandRow(1);
  test::ScratchFolder::write(folder.file("project/docs/x.md"), "x");
  for (const char* file : {"docs/intro.md", "docs/10-setup.md", "docs/2-usage.md", "docs/x.md", "docs/guide/deep.md"}) {
    g_unlink(folder.file(std::string("project/") + file).c_str());
  }
  g_rmdir(folder.file("project/docs/guide").c_str());
  g_rmdir(folder.file("project/docs").c_str());
  EXPECT_TRUE(runUntil([&] {
    const Rows rows = window->files().shownRows();
    return std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row.second == "docs/"; });
  }, 10000));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window->window())));
}

// Pictures of the panel and of search results, light and dark, for a person to look at.
TEST_F(Folder, PicturesOfThePanelAndTheSearch) {
  if (g_getenv("WREN_SCREENSHOT_DIR") == nullptr) GTEST_SKIP() << "WREN_SCREENSHOT_DIR names no folder";
  ReaderWindow* window = open(intro);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  ASSERT_TRUE(runUntil([&] { return window->isFilesPanelVisible() && !window->files().busy(); }, 10000));
  window->files().expandRow(4);
  ASSERT_TRUE(waitForFiles(*window));
  runFor(1000);  // the page's first paint after the window came up
  for (const auto& [style, name] : {std::pair{StylePreference::Light, "light"}, std::pair{StylePreference::Dark, "dark"}}) {
    Appearance::instance().setPreference(style);
    maybeSaveWindowPicture(window->window(), std::string("folder-files-") + name + ".png");
  }
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "search-folder", nullptr);
  gtk_editable_set_text(window->folderSearch().field(), "zephyr");
  ASSERT_TRUE(runUntil([&] { return window->folderSearch().searchesStarted() == 1 && !window->folderSearch().searching(); },
                       10000));
  for (const auto& [style, name] : {std::pair{StylePreference::Light, "light"}, std::pair{StylePreference::Dark, "dark"}}) {
    Appearance::instance().setPreference(style);
    maybeSaveWindowPicture(window->window(), std::string("folder-search-") + name + ".png");
  }
  Appearance::instance().setPreference(StylePreference::FollowSystem);
}

}  // namespace
}  // namespace wren
