// The user's style sheet in the windows: applied after the reader's own style, to the page
// and to the PDF; saved again (by rename, as editors do) it applies at once where the page
// was; a broken one changes nothing and says so once; its url()s reach no server; and the
// menu's Open Style Sheet Folder makes the folder and a commented sheet and opens it.

#include <glib/gstdio.h>
#include <poppler.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CountingServer.h"
#include "ReaderFixture.h"
#include "app/core/UserStyleSheet.h"

namespace wren {
namespace {

using test::CountingServer;

constexpr const char* kHeadingColour = "getComputedStyle(document.querySelector('h1')).color";

class StyleSheetTest : public ReaderFixture {
 protected:
  StyleSheetTest() { g_mkdir_with_parents(userStyleSheetFolder().c_str(), 0700); }
  ~StyleSheetTest() override {
    g_remove(userStyleSheetPath().c_str());
    runFor(400);  // the watcher settles on no sheet before the next test's reader starts
  }

  // As an editor saves: a new file renamed over the old one.
  static void save(const std::string& css) {
    const std::string temporary = userStyleSheetPath() + ".new";
    std::ofstream(temporary, std::ios::binary) << css;
    ASSERT_EQ(g_rename(temporary.c_str(), userStyleSheetPath().c_str()), 0);
  }
};

TEST_F(StyleSheetTest, AppliesToThePageAndIsReloadedWhereThePageWasWhenSaved) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const std::string builtIn = evaluate(*window, kHeadingColour);

  save("h1 { color: rgb(200, 30, 40); font-family: serif; }\n");
  EXPECT_TRUE(waitForScript(*window, kHeadingColour, "rgb(200, 30, 40)")) << builtIn;
  // After the reader's own style: its equal rules give way.
  EXPECT_EQ(evaluate(*window, "getComputedStyle(document.querySelector('h1')).fontFamily"), "serif");

  // Saved again: the page follows without reopening, and a new window has it too.
  save("h1 { color: rgb(10, 120, 60); }\n");
  EXPECT_TRUE(waitForScript(*window, kHeadingColour, "rgb(10, 120, 60)"));
  ScratchFolder::write(folder.file("Other.md"), "# Other\n");
  ReaderWindow* other = open(folder.file("Other.md"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(evaluate(*other, kHeadingColour), "rgb(10, 120, 60)");
  EXPECT_EQ(window->noticesShown(), 0u);

  // Removed: the reader's own style again.
  g_remove(userStyleSheetPath().c_str());
  EXPECT_TRUE(waitForScript(*window, kHeadingColour, builtIn));
}

TEST_F(StyleSheetTest, ReachesALongDocumentShownInPieces) {
  std::string text = "# Long\n\n";
  while (text.size() < 500 * 1024) text += "A paragraph of a long document, long enough to be shown in pieces.\n\n";
  ScratchFolder::write(document, text);
  save("h1 { color: rgb(200, 30, 40); }\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(waitForScript(*window, "String(document.querySelectorAll('.page-piece').length > 1)", "true"));
  EXPECT_TRUE(waitForScript(*window, kHeadingColour, "rgb(200, 30, 40)"));
  save("h1 { color: rgb(10, 120, 60); }\n");
  EXPECT_TRUE(waitForScript(*window, kHeadingColour, "rgb(10, 120, 60)"));
}

TEST_F(StyleSheetTest, ReachesThePDF) {
  save("h1 { color: rgb(255, 0, 0) !important; }\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitForScript(*window, kHeadingColour, "rgb(255, 0, 0)"));
  bool written = false;
  bool done = false;
  window->writePDF(folder.file("out.pdf"), [&](bool ok) { written = ok, done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }, 60000));
  ASSERT_TRUE(written);

  g_autofree char* uri = g_filename_to_uri(folder.file("out.pdf").c_str(), nullptr, nullptr);
  PopplerDocument* pdf = poppler_document_new_from_file(uri, nullptr, nullptr);
  ASSERT_NE(pdf, nullptr);
  PopplerPage* page = poppler_document_get_page(pdf, 0);
  g_autofree char* text = poppler_page_get_text(page);
  GList* attributes = poppler_page_get_text_attributes(page);
  // The heading's letters are red; the paragraph's are not.
  const std::string all = text;
  // (The page's margin may carry the title too.)
  const int paragraph = static_cast<int>(all.find("The first version"));
  const int heading = static_cast<int>(all.rfind("Sample Heading", paragraph));
  ASSERT_GE(heading, 0);
  ASSERT_GE(paragraph, 0);
  bool headingRed = false;
  bool paragraphRed = false;
  for (GList* item = attributes; item != nullptr; item = item->next) {
    const auto* span = static_cast<PopplerTextAttributes*>(item->data);
    const bool red = span->color.red > 60000 && span->color.green < 5000 && span->color.blue < 5000;
    if (span->start_index <= heading && heading <= span->end_index) headingRed = red;
    if (span->start_index <= paragraph && paragraph <= span->end_index) paragraphRed = red;
  }
  poppler_page_free_text_attributes(attributes);
  g_object_unref(page);
  g_object_unref(pdf);
  EXPECT_TRUE(headingRed);
  EXPECT_FALSE(paragraphRed);
}

TEST_F(StyleSheetTest, ABrokenSheetChangesNothingAndSaysSoOnce) {
  save("h1 { color: rgb(200, 30, 40); }\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitForScript(*window, kHeadingColour, "rgb(200, 30, 40)"));

  save("h1 { color: rgb(0, 0, 255);\n");
  ASSERT_TRUE(runUntil([&] { return window->noticesShown() == 1; }, 5000));
  EXPECT_EQ(window->lastNotice(), "Your style sheet was not applied: a brace is not closed.");
  runFor(800);
  EXPECT_EQ(window->noticesShown(), 1u);
  // The page keeps the last good sheet, and so does a page shown again.
  EXPECT_EQ(evaluate(*window, kHeadingColour), "rgb(200, 30, 40)");
  window->reload(false);
  runFor(500);
  EXPECT_TRUE(waitForScript(*window, kHeadingColour, "rgb(200, 30, 40)"));
  EXPECT_EQ(window->noticesShown(), 1u);

  // Mended: applied, without a word.
  save("h1 { color: rgb(0, 0, 255); }\n");
  EXPECT_TRUE(waitForScript(*window, kHeadingColour, "rgb(0, 0, 255)"));
  EXPECT_EQ(window->noticesShown(), 1u);
}

TEST_F(StyleSheetTest, RemoteAddressesInTheSheetReachNoServer) {
  CountingServer server{"x"};
  save("@import url(" + server.url("/imported.css") + ");\n@import '" + server.url("/quoted.css") +
       "';\nbody { background: url(" + server.url("/body.png") + "); }\nh1 { color: rgb(1, 2, 3); "
       "background-image: url('" + server.url("/h1.png") + "'); }\n"
       "@font-face { font-family: Far; src: url(" + server.url("/font.woff2") + "); }\n"
       "p { font-family: Far; cursor: url(//127.0.0.1:" + std::to_string(server.port()) + "/c.png), auto; }\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitForScript(*window, kHeadingColour, "rgb(1, 2, 3)"));
  EXPECT_EQ(evaluate(*window, "getComputedStyle(document.body).backgroundImage"), "none");
  runFor(1500);
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(StyleSheetTest, OpenStyleSheetFolderMakesTheSheetAndOpensItsFolder) {
  g_remove(userStyleSheetPath().c_str());
  g_rmdir(userStyleSheetFolder().c_str());
  std::string opened;
  app.launcher().openURI = [&](GtkWindow*, const std::string& uri) { opened = uri; };
  g_action_group_activate_action(G_ACTION_GROUP(app.gtk()), "open-style-folder", nullptr);
  g_autofree char* folderURI = g_filename_to_uri(userStyleSheetFolder().c_str(), nullptr, nullptr);
  EXPECT_EQ(opened, folderURI);
  g_autofree char* contents = nullptr;
  ASSERT_TRUE(g_file_get_contents(userStyleSheetPath().c_str(), &contents, nullptr, nullptr));
  const UserStyleSheet sheet = checkUserStyleSheet(contents);
  EXPECT_TRUE(sheet.applied);
  EXPECT_EQ(std::string(contents).rfind("/*", 0), 0u) << contents;

  // An existing sheet is left as it is.
  save("h1 { color: red; }\n");
  g_action_group_activate_action(G_ACTION_GROUP(app.gtk()), "open-style-folder", nullptr);
  g_autofree char* kept = nullptr;
  ASSERT_TRUE(g_file_get_contents(userStyleSheetPath().c_str(), &kept, nullptr, nullptr));
  EXPECT_STREQ(kept, "h1 { color: red; }\n");
}

// The widget that activates the Preferences row titled `title`.
GtkWidget* rowWidget(GtkWidget* root, const char* title) {
  if (ADW_IS_ACTION_ROW(root) && g_strcmp0(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(root)), title) == 0) {
    return adw_action_row_get_activatable_widget(ADW_ACTION_ROW(root));
  }
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = rowWidget(child, title)) return found;
  }
  return nullptr;
}

TEST_F(StyleSheetTest, PreferencesOpenTheFolderToo) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  std::string opened;
  app.launcher().openURI = [&](GtkWindow*, const std::string& uri) { opened = uri; };
  app.showPreferences();
  GtkWindow* preferences = app.preferences().window();
  GtkWidget* button = rowWidget(GTK_WIDGET(preferences), "Open Style Sheet Folder");
  ASSERT_TRUE(button != nullptr && GTK_IS_BUTTON(button));
  g_signal_emit_by_name(button, "clicked");
  g_autofree char* folderURI = g_filename_to_uri(userStyleSheetFolder().c_str(), nullptr, nullptr);
  EXPECT_EQ(opened, folderURI);
  EXPECT_TRUE(g_file_test(userStyleSheetPath().c_str(), G_FILE_TEST_IS_REGULAR));
  gtk_window_close(preferences);
}

TEST_F(StyleSheetTest, PictureOfAPageWithAUserStyleSheet) {
  save("body, .markdown-body { font-family: 'DejaVu Serif', serif; }\n"
       ".markdown-body h1 { color: #b03060; border-bottom-color: #b03060; }\n");
  ScratchFolder::write(document, "# A Styled Page\n\nThis page is set in a serif face by the reader's own "
                                 "`style.css`, and its heading is coloured.\n\n## A Second Heading\n\n"
                                 "- one item\n- another item\n\n> A quotation, in the same face.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitForScript(*window, kHeadingColour, "rgb(176, 48, 96)"));
  runFor(1500);  // painted, for the picture
  maybeSaveWindowPicture(window->window(), "user-style-sheet.png");
}

}  // namespace
}  // namespace wren
