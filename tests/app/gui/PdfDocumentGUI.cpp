// The PDF export of a real window, read back with poppler: links that work (web, a link
// broken over lines, links to headings and footnotes landing on their page), the outline
// nested by level, page numbers on every page, ligatures as letters, the document
// information; and a PDF that cannot be finished is kept as printed.

#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>
#include <poppler.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "ReaderFixture.h"
#include "app/window/ExportDialog.h"
#include "app/window/PdfFinishing.h"
#include "app/window/PrintDialog.h"

namespace wren {
namespace {

using PdfDocumentGUI = ReaderFixture;

// Each part of this text feeds a check in LinksOutlinePageNumbersAndInformation: the front matter
// gives the title, authors and keywords, and words such as "field" and "flat" hold letter pairs
// that fonts join. The link to the survey reads "the outcome", not the heading's own words, so
// searching for the heading doesn't stop at the link.
std::string longDocument() {
  std::string text =
      "---\ntitle: Field notes\nauthors: [Ada Lovelace, Charles Babbage]\ntags: [survey, field]\nlang: en-GB\n---\n"
      "# Field notes\n\nThe field team found a flat office. See [the outcome](#results-of-the-survey), a note.[^1]\n\n"
      "Read [a link whose text is long enough to be broken over two lines of the printed page, and then some "
      "more words](https://example.com/long) here.\n\n## Method\n\n";
  // These paragraphs push the survey heading and the footnote past the first page; the test
  // requires both on a later one, so a link that merely opened the PDF at its start would not
  // pass.
  for (int i = 0; i < 40; ++i) text += "A paragraph of method, line " + std::to_string(i) + ", to fill the page.\n\n";
  // The heading inside the list is level 2, so the outline must step back from Details (level 3)
  // and put it beside Method and Results.
  text += "## Results of the survey\n\nEfficient offices.\n\n### Details\n\nMore.\n\n- ## A heading in a list\n\n[^1]: The footnote text.\n";
  return text;
}

// Holds one open PDF and gives up its reference at the end of its scope. A file that can't be
// opened leaves `document` null, so check that before calling the methods, which use it unchecked.
// Pass it by reference: a copy would release the same document again.
struct Printed {
  explicit Printed(const std::string& path) {
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    document = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
  }
  ~Printed() {
    if (document != nullptr) g_object_unref(document);
  }
  int pages() const { return poppler_document_get_n_pages(document); }
  // `page` counts from 0. The text is copied before poppler's string is freed.
  std::string text(int page) const {
    PopplerPage* p = poppler_document_get_page(document, page);
    char* t = poppler_page_get_text(p);
    std::string s = t != nullptr ? t : "";
    g_free(t);
    g_object_unref(p);
    return s;
  }
  // The page (from 0) and the top, in PDF points from the bottom, where `text` first shows.
  std::pair<int, double> place(const char* text) const {
    // Goes page by page and stops at the first with a match; a page of -1 means the text is
    // nowhere. y2 is the upper edge of the match, because PDF heights grow upwards.
    for (int i = 0; i < pages(); ++i) {
      PopplerPage* p = poppler_document_get_page(document, i);
      double width = 0, height = 0;
      poppler_page_get_size(p, &width, &height);
      GList* found = poppler_page_find_text(p, text);
      std::pair<int, double> at{-1, 0};
      if (found != nullptr) at = {i, static_cast<PopplerRectangle*>(found->data)->y2};
      g_list_free_full(found, reinterpret_cast<GDestroyNotify>(poppler_rectangle_free));
      g_object_unref(p);
      if (at.first >= 0) return at;
    }
    return {-1, 0};
  }
  PopplerDocument* document = nullptr;
};

// One clickable area. A link broken over lines gives one for each line, all with the same target.
// `action` belongs to the page's link mapping and dies with it.
struct LinkPiece {
  int page;
  PopplerRectangle area;
  PopplerAction* action;
};

// The mappings go into `owned` instead of being freed here, since the returned pieces point into
// them. The caller frees them once it has finished with the actions.
std::vector<LinkPiece> links(const Printed& printed, std::vector<GList*>& owned) {
  std::vector<LinkPiece> pieces;
  for (int i = 0; i < printed.pages(); ++i) {
    PopplerPage* page = poppler_document_get_page(printed.document, i);
    GList* mapping = poppler_page_get_link_mapping(page);
    owned.push_back(mapping);
    for (GList* m = mapping; m != nullptr; m = m->next) {
      auto* link = static_cast<PopplerLinkMapping*>(m->data);
      pieces.push_back({i, link->area, link->action});
    }
    g_object_unref(page);
  }
  return pieces;
}

// Writes each entry as its title, its children in braces if it has some, then a semicolon: Results
// with Details below it becomes "Results of the survey{Details;};". The loop reads before it
// advances, so `iter` must stand on an entry. It is left at the end of its level, and the caller
// still frees it.
std::string outline(PopplerIndexIter* iter) {
  std::string text;
  do {
    PopplerAction* action = poppler_index_iter_get_action(iter);
    text += action->any.title != nullptr ? action->any.title : "?";
    poppler_action_free(action);
    if (PopplerIndexIter* child = poppler_index_iter_get_child(iter)) {
      text += "{" + outline(child) + "}";
      poppler_index_iter_free(child);
    }
    text += ";";
  } while (poppler_index_iter_next(iter));
  return text;
}

// Runs the main loop until the export reports back, for up to 60 seconds. No answer in that time
// counts as failure, the same as an answer of false.
bool writePdf(ReaderWindow& window, const std::string& path) {
  std::optional<bool> written;
  window.writePDF(path, [&](bool ok) { written = ok; });
  runUntil([&] { return written.has_value(); }, 60000);
  return written.value_or(false);
}

TEST_F(PdfDocumentGUI, LinksOutlinePageNumbersAndInformation) {
  ScratchFolder::write(document, longDocument());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const std::string path = folder.file("Sample.pdf");
  ASSERT_TRUE(writePdf(*window, path));
  Printed printed(path);
  ASSERT_NE(printed.document, nullptr);
  ASSERT_GE(printed.pages(), 2);

  // Page numbers and the title on every page; ligatures read as letters.
  std::string all;
  for (int i = 0; i < printed.pages(); ++i) {
    const std::string text = printed.text(i);
    // poppler reads the narrow spaces around the slash as none.
    std::string tight = text;
    // Dropping the ordinary spaces too lets one pattern match however the number is spaced: the
    // first of five pages must contain "1/5".
    std::erase(tight, ' ');
    EXPECT_NE(tight.find(std::to_string(i + 1) + "/" + std::to_string(printed.pages())), std::string::npos) << i;
    EXPECT_NE(text.find("Field notes"), std::string::npos) << i;
    all += text;
  }
  EXPECT_NE(all.find("The field team found a flat office"), std::string::npos);
  EXPECT_EQ(all.find("\xEF\xAC\x81"), std::string::npos) << "the fi ligature reads as U+FB01";

  // Links: the web link in every piece, the links to the heading and to the footnote (and
  // back) landing on the page and just above where their target shows.
  std::vector<GList*> owned;
  int webPieces = 0;
  std::map<std::string, std::pair<int, double>> landings;  // by the text at the target
  for (const LinkPiece& piece : links(printed, owned)) {
    if (piece.action->type == POPPLER_ACTION_URI) {
      EXPECT_STREQ(piece.action->uri.uri, "https://example.com/long");
      ++webPieces;
    } else if (piece.action->type == POPPLER_ACTION_GOTO_DEST) {
      PopplerDest* dest = piece.action->goto_dest.dest;
      ASSERT_EQ(dest->type, POPPLER_DEST_XYZ);
      // The key is the page and the height cut to a whole point, such as "2:512", so several
      // pieces of one link count as a single landing. Poppler numbers destination pages from 1,
      // while Printed counts from 0, hence the subtraction.
      landings[std::to_string(dest->page_num - 1) + ":" + std::to_string(static_cast<int>(dest->top))] = {
          dest->page_num - 1, dest->top};
    } else {
      ADD_FAILURE() << "a link of another kind: " << piece.action->type;
    }
  }
  // Only now may the mappings go, as the loop above read actions inside them; `landings` holds
  // plain copies of the numbers.
  for (GList* list : owned) poppler_page_free_link_mapping(list);
  EXPECT_GE(webPieces, 2) << "the link broken over two lines";
  EXPECT_EQ(landings.size(), 3u) << "the heading, the note and the note's way back";
  for (const char* target : {"Results of the survey", "The footnote text"}) {
    const auto [page, top] = printed.place(target);
    // Text that isn't found gives page -1 and fails here as well.
    ASSERT_GE(page, 1) << target << " is on a later page";
    bool landed = false;
    // A landing counts when it is on the target's page and less than 30 points, about a
    // centimetre, from the top of the text. That leaves room for a destination set slightly above
    // the words.
    for (const auto& [key, at] : landings) landed |= at.first == page && std::abs(at.second - top) < 30;
    EXPECT_TRUE(landed) << "no link lands at " << target << " on page " << page + 1 << " at " << top;
  }

  // The outline, nested by level.
  PopplerIndexIter* iter = poppler_index_iter_new(printed.document);
  // Poppler gives null for a PDF without an outline, which outline() can't take.
  ASSERT_NE(iter, nullptr);
  EXPECT_EQ(outline(iter), "Field notes{Method;Results of the survey{Details;};A heading in a list;};");
  poppler_index_iter_free(iter);
  EXPECT_EQ(poppler_document_get_page_mode(printed.document), POPPLER_PAGE_MODE_USE_OUTLINES);

  // The document information.
  auto field = [](gchar* value) {
    // Poppler hands over a string to be freed, or null for a field that isn't set, which then
    // reads as empty.
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
  };
  EXPECT_EQ(field(poppler_document_get_title(printed.document)), "Field notes");
  EXPECT_EQ(field(poppler_document_get_author(printed.document)), "Ada Lovelace, Charles Babbage");
  EXPECT_EQ(field(poppler_document_get_keywords(printed.document)), "survey, field");
  // rfind from position 0 matches only at the start, so whatever follows the name is free to
  // change.
  EXPECT_EQ(field(poppler_document_get_creator(printed.document)).rfind("Wrenfold Markdown ", 0), 0u);

  // Turned off: no numbers in the margins.
  app.settings().setPageNumbersInPrint(false);
  ASSERT_TRUE(writePdf(*window, path));
  Printed plain(path);
  std::string tight = plain.text(0);
  std::erase(tight, ' ');
  EXPECT_EQ(tight.find("1/" + std::to_string(plain.pages())), std::string::npos);
  app.settings().setPageNumbersInPrint(true);
}

// Searches the widget and everything below it, depth first, for the exact label. The result is
// borrowed from the widget tree; null means there is no such button.
GtkWidget* findCheckButton(GtkWidget* widget, const char* label) {
  if (GTK_IS_CHECK_BUTTON(widget)) {
    const char* text = gtk_check_button_get_label(GTK_CHECK_BUTTON(widget));
    if (text != nullptr && std::string(text) == label) return widget;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr; child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = findCheckButton(child, label)) return found;
  }
  return nullptr;
}

// Looks through the open windows while the main loop runs, as the dialog may appear later, and
// gives null after ten seconds. Each list item comes with a reference that is dropped at once, so
// the returned dialog is borrowed.
GtkPrintUnixDialog* printDialog() {
  GtkPrintUnixDialog* dialog = nullptr;
  runUntil([&] {
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(windows) && dialog == nullptr; ++i) {
      auto* w = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
      if (GTK_IS_PRINT_UNIX_DIALOG(w)) dialog = GTK_PRINT_UNIX_DIALOG(w);
      g_object_unref(w);
    }
    return dialog != nullptr;
  }, 10000);
  return dialog;
}

TEST_F(PdfDocumentGUI, ThePrintDialogOffersThePageNumbers) {
  ScratchFolder::write(document, "# Title\n\nText.\n");
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  app.settings().setPageNumbersInPrint(false);
  window->print();
  GtkPrintUnixDialog* dialog = printDialog();
  ASSERT_NE(dialog, nullptr) << "no print dialog";
  GtkWidget* pageNumbers = findCheckButton(GTK_WIDGET(dialog), kPageNumbersLabel);
  ASSERT_NE(pageNumbers, nullptr) << "no page-numbers checkbox in the print dialog";
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(pageNumbers))) << "the remembered choice";
  maybeSaveWindowPicture(GTK_WINDOW(dialog), "print-dialog.png");
  // The box now differs from the stored false, so a cancel that saved it would show up as true
  // below.
  gtk_check_button_set_active(GTK_CHECK_BUTTON(pageNumbers), TRUE);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  runFor(100);
  EXPECT_FALSE(app.settings().pageNumbersInPrint()) << "cancelling changes nothing";
  app.settings().setPageNumbersInPrint(true);
}

TEST_F(PdfDocumentGUI, PrintToFileWritesTheFinishedPagesChosen) {
  std::string text = "# Printed\n\n";
  for (int i = 0; i < 120; ++i) text += "Paragraph " + std::to_string(i) + " of the printed document.\n\n";
  ScratchFolder::write(document, text);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const std::string path = folder.file("Printed.pdf");
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
  // Page ranges count from 0 and include both ends, so {1, 1} is the second page alone.
  GtkPageRange second{1, 1};
  gtk_print_settings_set_page_ranges(settings, &second, 1);
  GtkPageSetup* setup = gtk_page_setup_new();
  PrintRequest request{window->window(), window->preview().view(), setup, settings, PdfFinishing{}, "Printed"};
  request.finishing.info.title = "Printed";
  runPrintDialog(request, {}, {});
  g_object_unref(setup);
  g_object_unref(settings);
  GtkPrintUnixDialog* dialog = printDialog();
  ASSERT_NE(dialog, nullptr);
  // Printers are listed while the main loop runs, so the test waits for one to be selected before
  // answering OK.
  ASSERT_TRUE(runUntil([&] { return gtk_print_unix_dialog_get_selected_printer(dialog) != nullptr; }, 10000));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  ASSERT_TRUE(runUntil([&] { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }, 60000)) << "nothing printed";
  Printed printed(path);
  ASSERT_NE(printed.document, nullptr);
  ASSERT_EQ(printed.pages(), 1) << "only the second page";
  std::string page = printed.text(0);
  std::erase(page, ' ');
  EXPECT_NE(page.find("2/"), std::string::npos) << "numbered as the second page of the whole: " << page;
  // The first paragraph stands on page one, so its absence confirms which page was written. The
  // pattern has no spaces because they were erased above.
  EXPECT_EQ(page.find("Paragraph0of"), std::string::npos);
}

// The file has a PDF's first and last lines but no objects between them. finishPrintedPdf must
// still report success and leave every byte as it was, so the reader keeps what was printed.
TEST(PdfFinishingFallback, APdfThatCannotBeFinishedIsKeptAsPrinted) {
  const std::string path = std::string(g_get_tmp_dir()) + "/wren-unfinishable-" + std::to_string(getpid()) + ".pdf";
  const std::string printed = "%PDF-1.4\nnot really a PDF\n%%EOF\n";
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before
  // finishPrintedPdf opens it.
  std::ofstream(path, std::ios::binary) << printed;
  GtkPageSetup* setup = gtk_page_setup_new();
  EXPECT_TRUE(finishPrintedPdf(path, "", PdfFinishing{}, setup));
  g_object_unref(setup);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), printed);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace wren
