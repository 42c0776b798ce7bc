// What the window tells the reader about a document, in real windows under Xvfb: files with
// nothing to read, documents of the same name, a source too long to colour, pictures that
// cannot be shown, and ordered task lists.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/core/DocumentTitle.h"

namespace wren {
namespace {

using PageNoticesGUI = ReaderFixture;

// Saves a picture of the page alone when WREN_SCREENSHOT_DIR names a folder.
void maybeSavePagePicture(ReaderWindow& window, const std::string& name) {
  const char* folder = g_getenv("WREN_SCREENSHOT_DIR");
  if (folder == nullptr) return;
  runFor(300);
  struct Shot {
    std::string path;
    bool done = false;
  } shot{std::string(folder) + "/" + name};
  webkit_web_view_get_snapshot(window.preview().view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, [](GObject* view, GAsyncResult* result, gpointer data) {
                                 auto* shot = static_cast<Shot*>(data);
                                 GdkTexture* texture =
                                     webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                                 if (texture != nullptr) {
                                   gdk_texture_save_to_png(texture, shot->path.c_str());
                                   g_object_unref(texture);
                                 }
                                 shot->done = true;
                               }, &shot);
  EXPECT_TRUE(runUntil([&] { return shot.done; }, 5000)) << name;
}

std::string pageText(ReaderWindow& window) {
  return ReaderFixture::evaluate(window, "document.querySelector('article').textContent.trim()");
}

TEST_F(PageNoticesGUI, EmptyAndBinaryFilesSayWhatTheyAre) {
  static constexpr char kArchive[] = "PK\x03\x04\x14\0\0\0# Not a heading\n\x89\xff garbage";
  struct Case {
    const char* name;
    std::string bytes;
    std::string notice;  // "" for none
  };
  const Case cases[] = {
      {"Empty.md", "", "\u201CEmpty.md\u201D is empty."},
      {"Blank.md", "\n  \n\t\n", "\u201CBlank.md\u201D is empty."},
      {"Archive.md", std::string(kArchive, sizeof kArchive - 1),
       "\u201CArchive.md\u201D is not a text file: it holds binary data, which is not shown."},
      {"Text.md", "# Text\n\nWords.\n", ""},
  };
  for (const Case& c : cases) {
    const std::string path = folder.file(c.name);
    ScratchFolder::write(path, c.bytes);
    ReaderWindow* window = open(path);
    ASSERT_NE(window, nullptr) << c.name;
    EXPECT_EQ(window->noticeText(), c.notice) << c.name;
    EXPECT_FALSE(window->readProblemShown()) << c.name;
    if (!c.notice.empty()) {
      // Nothing misleading: no garbage on the page, in the outline or in the source pane.
      EXPECT_EQ(pageText(*window), "") << c.name;
      EXPECT_TRUE(window->outline().entries().empty()) << c.name;
      window->toggleMarkdown();
      GtkTextBuffer* buffer = gtk_text_view_get_buffer(window->source().textView());
      EXPECT_EQ(gtk_text_buffer_get_char_count(buffer), c.bytes.find('\0') != std::string::npos
                                                            ? 0
                                                            : static_cast<int>(c.bytes.size()))
          << c.name;
    }
  }
  maybeSaveWindowPicture(ReaderApplication::readerWindowOf(*app.controller().find(folder.file("Archive.md")))->window(),
                         "binary-notice.png");

  // The notice goes when the file gets text, and comes back when it is emptied.
  const std::string path = folder.file("Empty.md");
  ReaderWindow* window = ReaderApplication::readerWindowOf(*app.controller().find(path));
  ScratchFolder::write(path, "# Now text\n");
  EXPECT_TRUE(runUntil([&] { return window->noticeText().empty(); }, 5000));
  EXPECT_TRUE(waitForScript(*window, "document.querySelector('h1') ? document.querySelector('h1').textContent : ''",
                            "Now text"));
  ScratchFolder::write(path, "");
  EXPECT_TRUE(runUntil([&] { return window->noticeText() == "\u201CEmpty.md\u201D is empty."; }, 5000));
}

// The labels of a menu's items, sections and submenus entered.
void collectLabels(GMenuModel* menu, std::vector<std::string>& labels) {
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    char* label = nullptr;
    if (g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_LABEL, "s", &label)) labels.emplace_back(label);
    g_free(label);
    for (const char* link : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU}) {
      if (GMenuModel* inner = g_menu_model_get_item_link(menu, i, link)) {
        collectLabels(inner, labels);
        g_object_unref(inner);
      }
    }
  }
}

TEST_F(PageNoticesGUI, DocumentsOfTheSameNameAreToldApartByTheirFolder) {
  g_mkdir_with_parents(folder.file("app").c_str(), 0755);
  g_mkdir_with_parents(folder.file("lib").c_str(), 0755);
  const std::string first = folder.file("app/README.md");
  const std::string second = folder.file("lib/README.md");
  ScratchFolder::write(first, "# App\n");
  ScratchFolder::write(second, "# Lib\n");
  ReaderWindow* one = open(first);
  ReaderWindow* two = open(second);
  ASSERT_TRUE(one != nullptr && two != nullptr);
  const std::string titleOne = gtk_window_get_title(one->window());
  const std::string titleTwo = gtk_window_get_title(two->window());
  EXPECT_EQ(titleOne, "README.md \u2014 " + folderLabel(first));
  EXPECT_NE(titleOne, titleTwo);
  EXPECT_NE(titleTwo.find("/lib"), std::string::npos) << titleTwo;

  // Open Recent names both the same way.
  std::vector<std::string> labels;
  EXPECT_TRUE(runUntil([&] {
    labels.clear();
    collectLabels(G_MENU_MODEL(app.menu().model.get()), labels);
    return std::count(labels.begin(), labels.end(), titleOne) == 1 &&
           std::count(labels.begin(), labels.end(), titleTwo) == 1;
  }, 5000));

  // The welcome document is the program's own: its name alone.
  ReaderDocument* welcome = app.controller().openWelcome();
  ASSERT_NE(welcome, nullptr);
  EXPECT_STREQ(gtk_window_get_title(ReaderApplication::readerWindowOf(*welcome)->window()),
               "Welcome to Wrenfold Markdown.md");
}

TEST_F(PageNoticesGUI, TheSourcePaneSaysWhenAFileIsTooLongToColour) {
  const std::string large = folder.file("Large.md");
  std::string text = "# Large\n\n";
  while (text.size() < 2'100'000) text += "Some *words* on a line of the large file.\n";
  ScratchFolder::write(large, text);
  for (const auto& [path, off] : {std::pair{document, false}, std::pair{large, true}}) {
    // Only the source pane is looked at: the large page is not waited for, which takes long
    // on a busy machine.
    app.openFiles({path});
    ReaderDocument* opened = app.controller().find(path);
    ASSERT_NE(opened, nullptr) << path;
    ReaderWindow* window = ReaderApplication::readerWindowOf(*opened);
    window->toggleMarkdown();
    ASSERT_GT(gtk_text_buffer_get_char_count(gtk_text_view_get_buffer(window->source().textView())), 0) << path;
    EXPECT_EQ(window->source().colouringOff(), off) << path;
    if (off) maybeSaveWindowPicture(window->window(), "source-colouring-off.png");
  }
}

TEST_F(PageNoticesGUI, APictureThatCannotBeShownShowsItsAltText) {
  ScratchFolder::write(document, "# Pictures\n\n![A missing picture](missing.png)\n\n"
                                 "![Shown](picture.png)\n\n![An unreachable one](https://example.invalid/x.png)\n\n"
                                 "<img src=\"gone.png\" alt=\"Raw and gone\">\n\n![](also-missing.png)\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(waitForScript(
      *window, "[...document.querySelectorAll('.missing-picture')].map(e => e.textContent).sort().join('|')",
      "A missing picture|An unreachable one|Raw and gone"));
  EXPECT_EQ(evaluate(*window, "[...document.images].filter(i => !i.hidden).map(i => i.alt).join('|')"), "Shown|");
  maybeSavePagePicture(*window, "missing-pictures.png");
}

TEST_F(PageNoticesGUI, OrderedTaskListsShowTheNumberAndTheBox) {
  ScratchFolder::write(document, "# Tasks\n\n1. [x] Done\n2. [ ] Open\n\n10. [ ] Loose\n\n11. [x] items\n\n"
                                 "- [x] Bullet task\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  // A box left of its item's box stands where the number is drawn.
  const std::string boxesInside = evaluate(
      *window, "[...document.querySelectorAll('ol input[type=checkbox]')].map(b =>"
               " b.getBoundingClientRect().left >= b.closest('li').getBoundingClientRect().left - 0.5).join(',')");
  EXPECT_EQ(boxesInside, "true,true,true,true");
  // In a bullet list, which has no numbers, the box stands where the bullet would.
  EXPECT_EQ(evaluate(*window, "String(document.querySelector('ul input').getBoundingClientRect().left <"
                              " document.querySelector('ul li').getBoundingClientRect().left)"),
            "true");
  maybeSavePagePicture(*window, "ordered-task-list.png");
}

}  // namespace
}  // namespace wren
