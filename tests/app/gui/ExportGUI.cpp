// Printing and exporting from a real window under Xvfb: PDF, Word and Rich Text files of a
// sample with a picture, a table, a footnote and a task list, read back; the notice of an
// export written and the alert of one that failed.

#include <gtest/gtest.h>
#include <poppler.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "ReaderFixture.h"
#include "app/core/DocumentTitle.h"
#include "export/RtfReader.h"
#include "export/XmlCheck.h"
#include "export/ZipReader.h"
#include "tests/OutsidePrograms.h"

namespace wren {
namespace {

using ExportGUI = ReaderFixture;

// Exports a document from an open window and checks what comes out. The first test calls the
// window's writers directly and reads each result back with an independent reader; the later ones
// call exportTo and judge it by its effects: the alert, the notice, the file on disk and the
// recent files. Exports finish later than the call that starts them, so each is followed by a
// runUntil on a callback or a visible effect. These strings are tied to rich(): each must occur in
// that sample and survive into every format, so change both together.
const char* const kTexts[] = {"Export Sample", "alpha", "beta", "Done task", "Open task", "Footnote body",
                              "Caf\xC3\xA9 cr\xC3\xA8me"};

// Each entry of kTexts stands here unbroken by markup, so a plain substring search can find it in
// the output. A hex escape swallows every hex digit after it: the accented letters work as written
// because a space and an "m" follow them, while a following "a" to "f" would join the escape.
std::string rich() {
  return "# Export Sample\n\nCaf\xC3\xA9 cr\xC3\xA8me with a note.[^n]\n\n![Picture](picture.png)\n\n"
         "| Name | Value |\n|------|------:|\n| alpha | 1 |\n| beta | 2 |\n\n"
         "- [x] Done task\n- [ ] Open task\n\n[^n]: Footnote body.\n";
}

// A file that cannot be opened gives an empty string, so a missing export shows up as failed
// searches in the caller.
std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Writes with the window's own writer and waits for it.
bool exported(ReaderWindow& window, void (ReaderWindow::*write)(const std::string&, std::function<void(bool)>),
              const std::string& path) {
  // Empty means the callback has not run yet, which a plain bool could not tell from a callback
  // reporting failure.
  std::optional<bool> written;
  (window.*write)(path, [&](bool ok) { written = ok; });
  // A timeout leaves the optional empty, and the caller gets false just as for a failed write.
  runUntil([&] { return written.has_value(); }, 60000);
  return written.value_or(false);
}

TEST_F(ExportGUI, PdfWordAndRichTextHoldEveryText) {
  // Written before the window opens, so that the page loaded from the start is the sample with all
  // the texts.
  ScratchFolder::write(document, rich());
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);

  // PDF: pages, and the texts as text.
  const std::string pdf = folder.file("Sample.pdf");
  // The export has to replace a file already there: if these bytes stayed, Poppler could not load
  // the result as a PDF.
  ScratchFolder::write(pdf, "an older file");
  ASSERT_TRUE(exported(*window, &ReaderWindow::writePDF, pdf));
  char* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  PopplerDocument* printed = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  ASSERT_NE(printed, nullptr);
  EXPECT_GE(poppler_document_get_n_pages(printed), 1);
  // The pages' texts are joined before the search, so the checks do not depend on where the page
  // breaks fall.
  std::string pdfText;
  for (int i = 0; i < poppler_document_get_n_pages(printed); ++i) {
    PopplerPage* page = poppler_document_get_page(printed, i);
    char* text = poppler_page_get_text(page);
    pdfText += text != nullptr ? text : "";
    g_free(text);
    g_object_unref(page);
  }
  g_object_unref(printed);
  for (const char* text : kTexts) EXPECT_NE(pdfText.find(text), std::string::npos) << "PDF lacks " << text;
  // Printing into a file does not leave it, or its temporary name, among the recent files.
  runFor(1200);
  GList* recent = gtk_recent_manager_get_items(gtk_recent_manager_get_default());
  for (GList* item = recent; item != nullptr; item = item->next) {
    // The test is for ".pdf" anywhere in the URI, since a temporary name cannot be known here; a
    // PDF listed by anything else would fail it as well.
    const std::string uri = gtk_recent_info_get_uri(static_cast<GtkRecentInfo*>(item->data));
    EXPECT_EQ(uri.find(".pdf"), std::string::npos) << uri;
  }
  g_list_free_full(recent, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));

  // Word: the picture and the texts in the package.
  const std::string docx = folder.file("Sample.docx");
  ASSERT_TRUE(exported(*window, &ReaderWindow::writeWord, docx));
  const auto entries = readZipEntries(readAll(docx));
  ASSERT_TRUE(entries.has_value());
  std::string wordText;
  bool picture = false;
  for (const auto& [name, bytes] : *entries) {
    if (name.starts_with("word/media/")) picture = true;
    // A Word package keeps footnotes in a part of their own, so "Footnote body" is found only if
    // both parts are read. A part that yields no text adds nothing and shows up below as missing
    // texts.
    if (name == "word/document.xml" || name == "word/footnotes.xml") wordText += documentText(bytes).value_or("");
  }
  EXPECT_TRUE(picture);
  for (const char* text : kTexts) EXPECT_NE(wordText.find(text), std::string::npos) << "Word lacks " << text;

  // Rich Text: the texts read back, the picture embedded.
  const std::string rtf = folder.file("Sample.rtf");
  // The wait and the result are asserted separately here, so a timeout and a reported failure stop
  // on different lines; exported() turns both into false.
  std::optional<bool> rtfWritten;
  window->writeRTF(rtf, [&](bool written) { rtfWritten = written; });
  ASSERT_TRUE(runUntil([&] { return rtfWritten.has_value(); }, 60000));
  ASSERT_TRUE(*rtfWritten);
  const std::string rtfBytes = readAll(rtf);
  const RtfReader::PlainText read = RtfReader::plainText(rtfBytes);
  EXPECT_TRUE(read.balanced);
  for (const char* text : kTexts) EXPECT_NE(read.text.find(text), std::string::npos) << "RTF lacks " << text;
  // The RTF control word that introduces PNG data, so the picture is in the file itself and not
  // merely referred to.
  EXPECT_NE(rtfBytes.find("\\pngblip"), std::string::npos);
  ASSERT_TRUE(testing_support::libreOfficeWriterInstalled());
  // Running inside the scratch folder puts Sample.txt beside the RTF file, and a profile of its
  // own keeps the conversion apart from the user's LibreOffice settings and any running instance.
  // A conversion that hangs is ended after 300 seconds with a nonzero status, which fails the
  // assertion.
  const std::string command = "cd '" + folder.path() + "' && timeout 300 soffice -env:UserInstallation=file://" +
                              folder.path() + "/profile --headless --convert-to txt:Text Sample.rtf >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string converted = readAll(folder.file("Sample.txt"));
  for (const char* text : kTexts) EXPECT_NE(converted.find(text), std::string::npos) << "LibreOffice lacks " << text;
}

TEST_F(ExportGUI, AnExportThatCannotBeWrittenShowsTheAlertAndLeavesNoFile) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  for (const ExportFormat* format : {&kPdfExport, &kWordExport, &kRichTextExport}) {
    // The folder "missing folder" is not created, so there is nowhere to put the file. The
    // extension carries no dot: the PDF's path ends in "out.pdf".
    const std::string path = folder.file("missing folder/out.") + format->extension;
    window->exportTo(*format, path);
    AdwMessageDialog* alert = nullptr;
    ASSERT_TRUE(runUntil([&] {
      GListModel* toplevels = gtk_window_get_toplevels();
      for (guint i = 0; i < g_list_model_get_n_items(toplevels) && alert == nullptr; ++i) {
        // The list model hands out a new reference for each item, released at the end of the pass.
        // The alert found is then a borrowed pointer, valid while GTK keeps the window among its
        // toplevels.
        auto* candidate = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
        // Visibility is part of the match so that a dismissed dialog from the previous format, if
        // it still exists, is not taken for the new one.
        if (ADW_IS_MESSAGE_DIALOG(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate))) {
          alert = ADW_MESSAGE_DIALOG(candidate);
        }
        g_object_unref(candidate);
      }
      return alert != nullptr;
    }, 30000)) << format->title;
    EXPECT_STREQ(adw_message_dialog_get_heading(alert), format->failure);
    EXPECT_STREQ(adw_message_dialog_get_body(alert), kExportFailureAdvice);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), window->window());
    // Dismissing the dialog may release GTK's last reference, and the wait below would then ask a
    // freed widget whether it is visible.
    g_object_ref(alert);  // to see it gone
    ASSERT_TRUE(clickResponse(alert, "ok"));
    EXPECT_TRUE(runUntil([&] { return !gtk_widget_get_visible(GTK_WIDGET(alert)); }, 2000));
    g_object_unref(alert);
    runFor(100);
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
  }
}

TEST_F(ExportGUI, AnExportWrittenSaysSoAndOffersToOpenTheFile) {
  std::vector<std::string> opened;
  // Replaces the launcher with one that records the URI, so no outside application starts and the
  // test can see what would have been opened.
  app.launcher() = {[&](GtkWindow*, const std::string& uri) { opened.push_back(uri); },
                    [](GtkWindow*, const std::string&) {}};
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  for (const ExportFormat* format : {&kRichTextExport, &kWordExport, &kPdfExport}) {
    const std::string name = std::string("Out.") + format->extension;
    window->exportTo(*format, folder.file(name));
    // The notice names the file, so the one left by the previous format cannot satisfy the wait:
    // after the Word pass, only a notice for "Out.pdf" ends the last one.
    EXPECT_TRUE(runUntil([&] { return window->lastNotice() == "Exported \u201C" + name + "\u201D"; }, 30000))
        << window->lastNotice();
  }
  // The notice's button: the file written, in the application that opens it.
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "open-export",
                                 g_variant_new_string(folder.file("Out.pdf").c_str()));
  char* uri = g_filename_to_uri(folder.file("Out.pdf").c_str(), nullptr, nullptr);
  // Comparing the whole list also shows that the three exports opened nothing by themselves; the
  // single entry comes from the action.
  EXPECT_EQ(opened, std::vector<std::string>{uri});
  g_free(uri);
}

// The labels of File ▸ Open Recent's list of files, found anywhere below `menu`.
std::optional<std::vector<std::string>> openRecentLabels(GMenuModel* menu) {
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    char* label = nullptr;
    // An item without a label leaves the pointer null; the && then keeps std::string from being
    // built from it.
    const bool isRecent = g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_LABEL, "s", &label) &&
                          std::string(label) == "Open Recent";
    g_free(label);
    for (const char* link : {G_MENU_LINK_SUBMENU, G_MENU_LINK_SECTION}) {
      GObjectPtr<GMenuModel> inner = GObjectPtr<GMenuModel>::adopt(g_menu_model_get_item_link(menu, i, link));
      if (!inner) continue;
      if (!isRecent) {
        // An empty result from a branch means only that the menu is not down there, so the search
        // goes on with the next link or item.
        if (auto labels = openRecentLabels(inner.get())) return labels;
        continue;
      }
      // Its first section is the list of files.
      std::vector<std::string> labels;
      // Without such a section the result is an empty list, which callers can tell from the
      // nullopt that means no Open Recent menu at all.
      GObjectPtr<GMenuModel> files =
          GObjectPtr<GMenuModel>::adopt(g_menu_model_get_item_link(inner.get(), 0, G_MENU_LINK_SECTION));
      for (int j = 0; files && j < g_menu_model_get_n_items(files.get()); ++j) {
        char* name = nullptr;
        if (g_menu_model_get_item_attribute(files.get(), j, G_MENU_ATTRIBUTE_LABEL, "s", &name)) labels.push_back(name);
        g_free(name);
      }
      return labels;
    }
  }
  return std::nullopt;
}

bool isListedAsRecent(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  const bool listed = gtk_recent_manager_has_item(gtk_recent_manager_get_default(), uri);
  g_free(uri);
  return listed;
}

// GTK's save dialog lists the file it saved under the application's name, and may do so
// again after the export has written it.
void listAsTheSaveDialogDoes(const std::string& path, const ExportFormat& format) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // Zeroed so that the fields not set below, such as the display name and the groups, are null.
  // The MIME type, application name and command line are the ones GTK requires.
  GtkRecentData data{};
  data.mime_type = const_cast<char*>(format.mimeType);
  data.app_name = const_cast<char*>(g_get_application_name());
  data.app_exec = const_cast<char*>("wrenfold-markdown %f");
  gtk_recent_manager_add_full(gtk_recent_manager_get_default(), uri, &data);
  g_free(uri);
}

TEST_F(ExportGUI, ExportsStayOutOfOpenRecent) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  for (const ExportFormat* format : {&kWordExport, &kRichTextExport, &kPdfExport}) {
    const std::string path = folder.file("Listed.") + format->extension;
    listAsTheSaveDialogDoes(path, *format);
    window->exportTo(*format, path);
    // The path was listed just before, so this waits for the export both to write the file and to
    // take the entry out again.
    EXPECT_TRUE(runUntil([&] { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && !isListedAsRecent(path); },
                         30000))
        << format->title;
    // Puts the entry back after the export's own removal. The menu must leave it out after 100 ms,
    // while the entry itself has up to five seconds to go.
    listAsTheSaveDialogDoes(path, *format);
    runFor(100);
    // If the menu is not found, the placeholder makes the count for the opened document 0 instead
    // of 1, so the test fails rather than passing on an empty list.
    const std::vector<std::string> shown = openRecentLabels(G_MENU_MODEL(app.menu().model.get())).value_or(
        std::vector<std::string>{"(no Open Recent menu)"});
    // Open Recent names each file with its folder.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), nameWithFolder(path)), 0) << format->title;
    // Shows that the menu is filled at all; without this, a count of zero for the export would
    // prove little.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), nameWithFolder(document)), 1) << format->title;
    EXPECT_TRUE(runUntil([&] { return !isListedAsRecent(path); }, 5000)) << format->title;
  }
}

TEST_F(ExportGUI, PrintingAndExportCommandsAreEnabledOnceThePageHasLoaded) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  GActionGroup* actions = G_ACTION_GROUP(window->window());
  // Names as the window's own action group knows them, without the "win." prefix that menus use.
  for (const char* name : {"print", "page-setup", "export-pdf", "export-word", "export-rtf"}) {
    EXPECT_TRUE(g_action_group_get_action_enabled(actions, name)) << name;
  }
}

}  // namespace
}  // namespace wren
