// Printing from a real window under Xvfb: headings stay on the page of what follows them,
// the page is as it was after printing, and the print dialog suggests a file beside the
// document.

#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>
#include <poppler.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"

namespace wren {
namespace {

using PrintGUI = ReaderFixture;

// What a PDF shows, page by page: its text and whether it holds a picture.
struct PrintedPage {
  std::string text;
  bool picture = false;
};

std::vector<PrintedPage> printedPages(const std::string& path) {
  std::vector<PrintedPage> pages;
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  PopplerDocument* pdf = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  if (pdf == nullptr) return pages;
  for (int i = 0; i < poppler_document_get_n_pages(pdf); ++i) {
    PopplerPage* page = poppler_document_get_page(pdf, i);
    char* text = poppler_page_get_text(page);
    GList* images = poppler_page_get_image_mapping(page);
    pages.push_back({text != nullptr ? text : "", images != nullptr});
    poppler_page_free_image_mapping(images);
    g_free(text);
    g_object_unref(page);
  }
  g_object_unref(pdf);
  return pages;
}

int pageWith(const std::vector<PrintedPage>& pages, const std::string& text) {
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].text.find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

bool printed(ReaderWindow& window, const std::string& path) {
  std::optional<bool> written;
  window.writePDF(path, [&](bool ok) { written = ok; });
  runUntil([&] { return written.has_value(); }, 60000);
  return written.value_or(false);
}

// Loads `text` into the window (a change on disk) and waits for the page to show it.
void show(ReaderWindow& window, const std::string& path, const std::string& text, const std::string& last) {
  ScratchFolder::write(path, text);
  ASSERT_TRUE(ReaderFixture::waitForScript(window, "String(document.body.textContent.includes('" + last + "'))",
                                           "true"));
  bool loaded = false;
  window.whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 10000));
}

std::string fillerLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + " of filler.\n\n";
  return text;
}

// However much text comes before it, a heading is printed on the page of what follows:
// a picture, or the first lines of a long list.
TEST_F(PrintGUI, AHeadingIsPrintedOnThePageOfWhatFollowsIt) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const std::string pdf = folder.file("Sample.pdf");
  std::string list;
  for (int i = 1; i <= 60; ++i) list += "- Item " + std::to_string(i) + " of the list\n";
  int headingsAtTheFoot = 0;  // of pages printed before (which the sweep must reach)
  for (int lines = 14; lines <= 42; lines += 2) {
    show(*window, document,
         "# Keep\n\n" + fillerLines(lines) + "## Caption Heading\n\n![The picture](picture.png)\n\nAfter the picture.\n\n" +
             fillerLines(lines) + "## List Heading\n\n" + list + "\nThe end " + std::to_string(lines) + ".\n",
         "The end " + std::to_string(lines));
    ASSERT_TRUE(printed(*window, pdf)) << lines;
    const std::vector<PrintedPage> pages = printedPages(pdf);
    const int caption = pageWith(pages, "Caption Heading");
    ASSERT_GE(caption, 0) << lines;
    EXPECT_TRUE(pages[caption].picture) << "the picture is not on the page of its heading, with " << lines << " lines";
    const int listHeading = pageWith(pages, "List Heading");
    EXPECT_EQ(listHeading, pageWith(pages, "Item 1 of the list")) << lines;
    if (pageWith(pages, "Line " + std::to_string(lines) + " of filler.") < caption) ++headingsAtTheFoot;
    // The page on screen is as it was.
    EXPECT_EQ(evaluate(*window, "String(document.querySelectorAll('.keep-with-next, .keep-room').length)"), "0");
    EXPECT_EQ(evaluate(*window, "document.querySelector('h2').parentElement.tagName"), "ARTICLE");
  }
  // Some of the sweep put the heading where the page before would have ended.
  EXPECT_GT(headingsAtTheFoot, 0);
}

// Every widget of a type below `root`, in order.
std::vector<GtkWidget*> widgetsOfType(GtkWidget* root, GType type) {
  std::vector<GtkWidget*> found;
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) found.push_back(root);
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
    for (GtkWidget* widget : widgetsOfType(child, type)) found.push_back(widget);
  }
  return found;
}

// The print dialog, once it is up.
GtkPrintUnixDialog* printDialog() {
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* candidate = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    g_object_unref(candidate);
    if (GTK_IS_PRINT_UNIX_DIALOG(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate))) {
      return GTK_PRINT_UNIX_DIALOG(candidate);
    }
  }
  return nullptr;
}

TEST_F(PrintGUI, ThePrintDialogSuggestsTheDocumentsNameBesideIt) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  struct Look {
    std::string printer;
    std::string outputURI;
    int tries = 0;
    bool done = false;
  } look;
  // The dialog may run its own loop until it is answered: it is looked at and cancelled
  // from a timer.
  g_timeout_add(100, [](gpointer data) -> gboolean {
    auto* look = static_cast<Look*>(data);
    GtkPrintUnixDialog* dialog = printDialog();
    if (dialog == nullptr) return (look->done = ++look->tries >= 200) ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    // "Print to File" is chosen as a user would (a machine without printers selects none).
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
    if (printer == nullptr) {
      for (GtkWidget* list : widgetsOfType(GTK_WIDGET(dialog), GTK_TYPE_COLUMN_VIEW)) {
        GtkSelectionModel* rows = gtk_column_view_get_model(GTK_COLUMN_VIEW(list));
        const guint count = rows != nullptr ? g_list_model_get_n_items(G_LIST_MODEL(rows)) : 0;
        for (guint i = 0; i < count; ++i) {
          GObject* row = G_OBJECT(g_list_model_get_item(G_LIST_MODEL(rows), i));
          const bool toFile = GTK_IS_PRINTER(row) && g_strcmp0(gtk_printer_get_name(GTK_PRINTER(row)), "Print to File") == 0;
          g_object_unref(row);
          if (toFile) gtk_selection_model_select_item(rows, i, TRUE);
        }
      }
      if (++look->tries < 100) return G_SOURCE_CONTINUE;
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      G_GNUC_END_IGNORE_DEPRECATIONS
      look->done = true;
      return G_SOURCE_REMOVE;
    }
    look->printer = gtk_printer_get_name(printer);
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (uri != nullptr) look->outputURI = uri;
    g_object_unref(settings);
    if (uri == nullptr && ++look->tries < 100) return G_SOURCE_CONTINUE;  // the options are still coming
    maybeSaveWindowPicture(GTK_WINDOW(dialog), "print-dialog.png");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    G_GNUC_END_IGNORE_DEPRECATIONS
    look->done = true;
    return G_SOURCE_REMOVE;
  }, &look);
  window->print();
  ASSERT_TRUE(runUntil([&] { return look.done; }, 30000));
  ASSERT_EQ(look.printer, "Print to File");
  char* expected = g_filename_to_uri(folder.file("Sample.pdf").c_str(), nullptr, nullptr);
  EXPECT_EQ(look.outputURI, expected);
  g_free(expected);
}

}  // namespace
}  // namespace wren
