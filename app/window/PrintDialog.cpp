/*
 * Shows the print dialog, turns the page into a finished PDF and hands it on as the user chose.
 * runPrintDialog fills the dialog and gives a heap-allocated Dialog to the "response" handler;
 * onResponse takes it back, calls print for Print or Preview, then destroys the dialog and drops
 * the references. print reports the choice first and then takes one of four ways: the PDF viewer,
 * a file, a printer that accepts PDF, or WebKit's own printing. The PDF ways go on in callbacks
 * that may run after the dialog is gone, so these capture copies and not the Dialog.
 */
#include "app/window/PrintDialog.h"

#include <adwaita.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <memory>

#include "app/core/GObjectPtr.h"
#include "app/window/AccessibleNames.h"
#include "app/window/ExportDialog.h"
#include "app/window/PdfPrinting.h"

namespace wren {

namespace {

// The heading of the alert; the reason, when there is one, goes below it as the body.
constexpr const char* kPrintFailure = "The document could not be printed.";

// Lives from runPrintDialog until the first response. The check button belongs to the dialog
// widget, so it may be read only before that is destroyed.
struct Dialog {
  PrintRequest request;  // its objects referenced while the dialog is up
  GtkCheckButton* pageNumbers = nullptr;
  std::function<void(const PrintOutcome&)> chosen;
  std::function<void()> failed;
};

// An empty detail becomes a null body, so the alert then shows its heading alone.
void showFailure(GtkWindow* parent, const std::string& detail) {
  GtkWidget* alert = adw_message_dialog_new(parent, kPrintFailure, detail.empty() ? nullptr : detail.c_str());
  adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(alert), "ok", "_OK");
  nameMnemonicButtonsByTheirText(alert);
  gtk_window_set_modal(GTK_WINDOW(alert), TRUE);
  // A response closes the dialog, which destroys it.
  gtk_window_present(GTK_WINDOW(alert));
}

// The pages the user asked for, when not all of them.
std::vector<std::pair<int, int>> chosenPages(GtkPrintSettings* settings) {
  std::vector<std::pair<int, int>> ranges;
  // An empty list stands for no restriction, which is also what "current page" or a selection
  // would give here.
  if (gtk_print_settings_get_print_pages(settings) != GTK_PRINT_PAGES_RANGES) return ranges;
  int count = 0;
  GtkPageRange* chosen = gtk_print_settings_get_page_ranges(settings, &count);
  // GTK counts pages from 0 and includes both ends: pages 2-4 typed in the dialog arrive as the
  // pair 1, 3.
  for (int i = 0; i < count; ++i) ranges.emplace_back(chosen[i].start, chosen[i].end);
  g_free(chosen);
  return ranges;
}

// The whole document, once: copies, page selection and pages a sheet are the printer's work.
GtkPrintSettings* wholeDocument(GtkPrintSettings* settings) {
  // Works on a copy, because the caller still needs the user's settings. With 3 copies at 2 pages
  // a sheet, the PDF holds the document once, one page a sheet, and the untouched settings carry
  // the 3 and the 2 to the printer. Leaving them in here would apply them twice.
  GtkPrintSettings* whole = gtk_print_settings_copy(settings);
  gtk_print_settings_set_print_pages(whole, GTK_PRINT_PAGES_ALL);
  gtk_print_settings_set_page_set(whole, GTK_PAGE_SET_ALL);
  gtk_print_settings_set_n_copies(whole, 1);
  gtk_print_settings_set_number_up(whole, 1);
  gtk_print_settings_set_reverse(whole, FALSE);
  return whole;
}

// Only builds the path and makes its folder; the file itself is written by printPageToPdf. The
// process id and the monotonic clock in microseconds keep names apart between instances and
// between jobs, as in print-4210-987654321.pdf.
std::string temporaryPdf(const char* name) {
  std::string folder = std::string(g_get_user_cache_dir()) + "/wrenfold-markdown";
  g_mkdir_with_parents(folder.c_str(), 0700);
  return folder + "/" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(g_get_monotonic_time()) + ".pdf";
}

// Takes over the file at `path`: it is deleted whether the job is refused at once or ends later.
// `done` gets the error text, or an empty string when the job was sent.
void sendToPrinter(GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup, const std::string& path,
                   const std::string& title, std::function<void(const std::string& error)> done) {
  GtkPrintJob* job = gtk_print_job_new(title.c_str(), printer, settings, setup);
  GError* error = nullptr;
  if (!gtk_print_job_set_source_file(job, path.c_str(), &error)) {
    unlink(path.c_str());
    done(error != nullptr ? error->message : "");
    g_clear_error(&error);
    g_object_unref(job);
    return;
  }
  // What the callback needs after this function has returned. The destroy notify passed to
  // gtk_print_job_send frees it, so the callback itself must not.
  struct Sent {
    std::string path;
    std::function<void(const std::string&)> done;
  };
  gtk_print_job_send(
      job,
      [](GtkPrintJob*, gpointer data, const GError* error) {
        auto* sent = static_cast<Sent*>(data);
        // Only now has GTK finished reading the file; deleting it right after the send call would
        // take it away from a job still under way.
        unlink(sent->path.c_str());
        sent->done(error != nullptr ? error->message : "");
      },
      new Sent{path, std::move(done)}, [](gpointer data) { delete static_cast<Sent*>(data); });
  g_object_unref(job);  // the job keeps itself while it is sent
}

// Must run while the dialog still exists, since the printer, the settings and the checkbox are
// read from it.
void print(Dialog& d, GtkPrintUnixDialog* dialog, bool preview) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  // The dialog returns new settings, which are adopted, but only lends its page setup, which
  // therefore needs a reference of its own.
  auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(dialog));
  auto setup = GObjectPtr<GtkPageSetup>::ref(gtk_print_unix_dialog_get_page_setup(dialog));
  PdfFinishing finishing = d.request.finishing;
  finishing.pageNumbers = gtk_check_button_get_active(d.pageNumbers);
  // Called before any PDF is made, so the choice is known even if the job then fails. The pointers
  // are borrowed: a receiver that keeps them must take its own references.
  if (d.chosen) d.chosen({true, settings.get(), setup.get(), finishing.pageNumbers});
  GtkWindow* parent = d.request.parent;
  // Holds copies of the callback and the parent, as the Dialog they come from is deleted when
  // onResponse returns. The caller is told first, then the alert is shown if there is a parent.
  auto failed = [report = d.failed, parent](const std::string& detail) {
    if (report) report();
    if (parent != nullptr) showFailure(parent, detail);
  };
  // Used for making the PDF; `settings` keeps the user's choices for chosenPages and the printer.
  auto whole = GObjectPtr<GtkPrintSettings>::adopt(wholeDocument(settings.get()));
  const char* outputURI = gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI);
  if (preview) {
    // The finished PDF, opened in the PDF viewer of the desktop.
    const std::string path = temporaryPdf("preview");
    printPageToPdf(d.request.view, setup.get(), whole.get(), path, finishing, [path, failed](bool written) {
      if (!written) return failed("");
      char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
      GError* error = nullptr;
      // Without a URI nothing is launched and `error` stays null, so the failure is shown without
      // a detail.
      if (uri == nullptr || !g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        failed(error != nullptr ? error->message : "");
      }
      g_clear_error(&error);
      g_free(uri);
    });
  } else if (printer != nullptr && gtk_printer_is_virtual(printer) && outputURI != nullptr) {
    // "Print to File": the finished PDF itself, only the pages chosen.
    char* path = g_filename_from_uri(outputURI, nullptr, nullptr);
    // Only a file: URI has a local path. For another kind the alert names the address that could
    // not be used.
    if (path == nullptr) return failed(outputURI);
    // No printer follows that could pick out pages, so the choice, removed from `whole`, is passed
    // on with the finishing instead.
    finishing.pageRanges = chosenPages(settings.get());
    printPageToPdf(d.request.view, setup.get(), whole.get(), path, finishing, [failed](bool written) {
      if (!written) failed("");
    });
    g_free(path);
  } else if (printer != nullptr && gtk_printer_accepts_pdf(printer)) {
    // A printer: the finished PDF, sent with the copies, pages and layout chosen.
    const std::string path = temporaryPdf("print");
    // The dialog owns the selected printer, so a reference keeps it until the PDF is written and
    // sent.
    auto kept = GObjectPtr<GtkPrinter>::ref(printer);
    std::string title = d.request.jobTitle;
    printPageToPdf(d.request.view, setup.get(), whole.get(), path, finishing,
                   [path, failed, kept, settings, setup, title](bool written) {
                     if (!written) return failed("");
                     // Here the original settings are used, not `whole`, so that copies, page
                     // choice and layout reach the printer.
                     sendToPrinter(kept.get(), settings.get(), setup.get(), path, title, [failed](const std::string& error) {
                       if (!error.empty()) failed(error);
                     });
                   });
  } else {
    // A printer that takes no PDF: WebKit prints to it as before, without the margins.
    WebKitPrintOperation* operation = webkit_print_operation_new(d.request.view);
    webkit_print_operation_set_page_setup(operation, setup.get());
    webkit_print_operation_set_print_settings(operation, settings.get());
    // The "finished" handler drops the only reference held here, so the operation lives exactly as
    // long as it prints.
    g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
    webkit_print_operation_print(operation);
  }
}

void onResponse(GtkDialog* dialog, int response, gpointer data) {
  // Takes ownership back from the signal, so the Dialog is freed on each way out. The handler must
  // therefore run only once.
  std::unique_ptr<Dialog> d(static_cast<Dialog*>(data));
  // Print answers OK and Preview answers APPLY. Any other response, such as cancelling or closing
  // the window, skips print, and `chosen` is not called.
  if (response == GTK_RESPONSE_OK || response == GTK_RESPONSE_APPLY) {
    print(*d, GTK_PRINT_UNIX_DIALOG(dialog), response == GTK_RESPONSE_APPLY);
  }
  // Comes after print, which reads the widgets, and also runs when print returned early on a
  // failure.
  gtk_window_destroy(GTK_WINDOW(dialog));
  g_object_unref(d->request.view);
  g_object_unref(d->request.setup);
  if (d->request.settings != nullptr) g_object_unref(d->request.settings);
}

}  // namespace

// Returns at once; the outcome comes through the callbacks. The view and the page setup must not
// be null, while the settings may be.
void runPrintDialog(const PrintRequest& request, std::function<void(const PrintOutcome&)> chosen,
                    std::function<void()> failed) {
  GtkWidget* widget = gtk_print_unix_dialog_new("Print", request.parent);
  auto* dialog = GTK_PRINT_UNIX_DIALOG(widget);
  gtk_print_unix_dialog_set_page_setup(dialog, request.setup);
  if (request.settings != nullptr) gtk_print_unix_dialog_set_settings(dialog, request.settings);
  // Puts paper size and orientation into the dialog itself, so the setup read back in print may
  // differ from the one given.
  gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
  // Tells the dialog which features the application supports. PREVIEW brings the Preview button
  // that answers APPLY, and GENERATE_PDF lets "Print to File" write PDF.
  gtk_print_unix_dialog_set_manual_capabilities(
      dialog, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                   GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                   GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF |
                                   GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_PREVIEW));
  // Copying the request copies only its pointers, so the references below are what keeps the
  // objects alive until onResponse releases them. The null test on the settings has its
  // counterpart there.
  auto* d = new Dialog{request, nullptr, std::move(chosen), std::move(failed)};
  g_object_ref(request.view);
  g_object_ref(request.setup);
  if (request.settings != nullptr) g_object_ref(request.settings);
  // The page numbers and title in the margins: a tab of their own.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_start(box, 12);
  gtk_widget_set_margin_top(box, 12);
  d->pageNumbers = GTK_CHECK_BUTTON(gtk_check_button_new_with_label(kPageNumbersLabel));
  gtk_check_button_set_active(d->pageNumbers, request.finishing.pageNumbers);
  gtk_box_append(GTK_BOX(box), GTK_WIDGET(d->pageNumbers));
  gtk_print_unix_dialog_add_custom_tab(dialog, box, gtk_label_new("Page Numbers"));
  gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
  // Connected once the checkbox is in place, because print reads it without a null check.
  g_signal_connect(widget, "response", G_CALLBACK(onResponse), d);
  gtk_window_present(GTK_WINDOW(widget));
}

}  // namespace wren
