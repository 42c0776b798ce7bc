// Printing the preview: the print dialog, page setup, and printing into a PDF file.

#include "app/core/ExportNaming.h"
#include "app/core/PdfDocumentInfo.h"
#include "app/window/PdfPrinting.h"
#include "app/window/PrintDialog.h"
#include "app/window/ReaderWindow.h"

namespace wren {

namespace {

// Printing to a file suggests the document's name with ".pdf" in the document's folder
// (the welcome document's is the program's own: the Documents folder then), not GTK's
// "output.pdf" in whatever folder the program was started from.
std::string suggestedPrintFileURI(const ReaderDocument& document) {
  std::optional<std::string> folder = exportDirectory(document.path(), document.isResourceDocument());
  if (!folder) {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    folder = documents != nullptr ? documents : g_get_home_dir();
  }
  char* path = g_build_filename(folder->c_str(), (exportBaseName(document.path()) + ".pdf").c_str(), nullptr);
  char* uri = g_filename_to_uri(path, nullptr, nullptr);
  std::string result = uri != nullptr ? uri : "";
  g_free(uri);
  g_free(path);
  return result;
}

}  // namespace

GtkPageSetup* ReaderWindow::pageSetup() {
  if (!pageSetup_) pageSetup_ = GObjectPtr<GtkPageSetup>::adopt(newReaderPageSetup());
  return pageSetup_.get();
}

PdfFinishing ReaderWindow::pdfFinishing() const {
  PdfFinishing finishing;
  finishing.info = pdfDocumentInfo(document_.markdown(), exportBaseName(document_.path()));
  finishing.pageNumbers = services_.settings == nullptr || services_.settings->pageNumbersInPrint();
  return finishing;
}

void ReaderWindow::print() {
  // Pictures still on their way are waited for a few seconds, then left out, and the notice
  // says so.
  preview_.whenPageLoadedWithin(kPictureWaitMilliseconds, [weak = std::weak_ptr<ReaderWindow*>(self_)](
                                                               std::size_t abandoned) {
    auto window = weak.lock();
    if (!window || !*window) return;
    if (abandoned > 0) (*window)->pictureNotice_.showLeftOut(abandoned);
    (*window)->printLoadedPage();
  });
}

void ReaderWindow::printLoadedPage() {
  // What the dialog chose last time, with a file named after the document unless a file was
  // chosen then.
  GObjectPtr<GtkPrintSettings> settings = GObjectPtr<GtkPrintSettings>::adopt(
      printSettings_ ? gtk_print_settings_copy(printSettings_.get()) : gtk_print_settings_new());
  if (gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI) == nullptr) {
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, suggestedPrintFileURI(document_).c_str());
  }
  // Paper gets the page numbers and title a PDF gets: the page is printed into a finished
  // PDF, which goes to the printer.
  PrintRequest request{window_, preview_.view(), pageSetup(), settings.get(), pdfFinishing(), document_.displayName()};
  runPrintDialog(
      request,
      [weak = std::weak_ptr<ReaderWindow*>(self_), settings = services_.settings](const PrintOutcome& chosen) {
        if (settings != nullptr) settings->setPageNumbersInPrint(chosen.pageNumbers);
        auto window = weak.lock();
        if (!window || !*window) return;
        // What the user chose in the dialog (printer, copies, paper) stays for this document.
        (*window)->printSettings_ = GObjectPtr<GtkPrintSettings>::ref(chosen.settings);
        (*window)->pageSetup_ = GObjectPtr<GtkPageSetup>::ref(chosen.setup);
      },
      {});
}

void ReaderWindow::runPageSetup() {
  auto* weak = new std::weak_ptr<ReaderWindow*>(self_);
  gtk_print_run_page_setup_dialog_async(window_, pageSetup(), printSettings_.get(),
                                        [](GtkPageSetup* chosen, gpointer data) {
                                          std::unique_ptr<std::weak_ptr<ReaderWindow*>> owner(
                                              static_cast<std::weak_ptr<ReaderWindow*>*>(data));
                                          auto window = owner->lock();
                                          if (window && *window && chosen != nullptr) {
                                            (*window)->pageSetup_ = GObjectPtr<GtkPageSetup>::ref(chosen);
                                          }
                                        },
                                        weak);
}

void ReaderWindow::writePDF(const std::string& path, std::function<void(bool)> done) {
  preview_.whenPageLoadedWithin(kPictureWaitMilliseconds, [weak = std::weak_ptr<ReaderWindow*>(self_), path,
                                                           done = std::move(done)](std::size_t abandoned) mutable {
    auto window = weak.lock();
    if (!window || !*window) return;
    ReaderWindow& self = **window;
    if (abandoned > 0) self.pictureNotice_.showLeftOut(abandoned);
    printPageToPdf(self.preview_.view(), self.pageSetup(), self.printSettings_.get(), path, self.pdfFinishing(),
                   [weak, done = std::move(done)](bool written) {
                     if (auto alive = weak.lock(); alive && *alive) done(written);
                   });
  });
}

}  // namespace wren
