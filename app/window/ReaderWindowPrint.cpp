// Printing the preview: the print dialog, page setup, and printing into a PDF file.

#include "app/window/PdfPrinting.h"
#include "app/window/ReaderWindow.h"

namespace wren {

GtkPageSetup* ReaderWindow::pageSetup() {
  if (!pageSetup_) pageSetup_ = GObjectPtr<GtkPageSetup>::adopt(newReaderPageSetup());
  return pageSetup_.get();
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
  // The job is named after the page title, the file's name.
  WebKitPrintOperation* operation = webkit_print_operation_new(preview_.view());
  webkit_print_operation_set_page_setup(operation, pageSetup());
  if (printSettings_) webkit_print_operation_set_print_settings(operation, printSettings_.get());
  const WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(operation, window_);
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    // What the user chose in the dialog (printer, copies, paper) stays for this document.
    printSettings_ = GObjectPtr<GtkPrintSettings>::ref(webkit_print_operation_get_print_settings(operation));
    pageSetup_ = GObjectPtr<GtkPageSetup>::ref(webkit_print_operation_get_page_setup(operation));
  }
  g_object_unref(operation);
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
    printPageToPdf(self.preview_.view(), self.pageSetup(), self.printSettings_.get(), path,
                   [weak, done = std::move(done)](bool written) {
                     if (auto alive = weak.lock(); alive && *alive) done(written);
                   });
  });
}

}  // namespace wren
