// Printing the preview: the print dialog, page setup, and printing into a PDF file.

#include "app/core/ExportNaming.h"
#include "app/core/Navigation.h"
#include "app/core/PdfDocumentInfo.h"
#include "app/window/PdfPrinting.h"
#include "app/window/PreviewPieces.h"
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
  finishing.info = pdfDocumentInfo(document_->markdown(), exportBaseName(document_->path()));
  finishing.pageNumbers = services_.settings == nullptr || services_.settings->pageNumbersInPrint();
  return finishing;
}

void ReaderWindow::withPrintablePage(std::function<void(WebKitWebView* view)> task) {
  // Pictures still on their way are waited for a few seconds, then left out, and the notice
  // says so.
  auto done = [weak = std::weak_ptr<ReaderWindow*>(self_), task = std::move(task)](WebKitWebView* view,
                                                                                  std::size_t abandoned) {
    auto window = weak.lock();
    if (!window || !*window) return;
    if (abandoned > 0) (*window)->pictureNotice_.showLeftOut(abandoned);
    task(view);
  };
  const std::optional<std::string> base = schemeURLForPath(document_->path());
  if (!preview_.pieces().shown() || !base) {
    preview_.whenPageLoadedWithin(kPictureWaitMilliseconds, [this, done](std::size_t abandoned) {
      done(preview_.view(), abandoned);
    });
    return;
  }
  // The page shown holds only the pieces near the view: a whole one is laid out unseen.
  wholePage_ = std::make_unique<WholePage>(document_->markdown(), document_->displayName(), *base, readableFolders(),
                                          remotePicturesOfPage());
  wholePage_->whenLoaded(std::move(done));
}

void ReaderWindow::print() {
  withPrintablePage([this](WebKitWebView* view) { printLoadedPage(view); });
}

void ReaderWindow::printLoadedPage(WebKitWebView* view) {
  // What the dialog chose last time, with a file named after the document unless a file was
  // chosen then.
  GObjectPtr<GtkPrintSettings> settings = GObjectPtr<GtkPrintSettings>::adopt(
      printSettings_ ? gtk_print_settings_copy(printSettings_.get()) : gtk_print_settings_new());
  if (gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI) == nullptr) {
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, suggestedPrintFileURI(*document_).c_str());
  }
  // Paper gets the page numbers and title a PDF gets: the page is printed into a finished
  // PDF, which goes to the printer.
  PrintRequest request{window_, view, pageSetup(), settings.get(), pdfFinishing(), document_->displayName()};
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
  withPrintablePage([this, path, done = std::move(done)](WebKitWebView* view) mutable {
    printPageToPdf(view, pageSetup(), printSettings_.get(), path, pdfFinishing(),
                   [weak = std::weak_ptr<ReaderWindow*>(self_), done = std::move(done)](bool written) {
                     auto alive = weak.lock();
                     if (!alive || !*alive) return;
                     (*alive)->wholePage_.reset();
                     done(written);
                   });
  });
}

}  // namespace wren
