#include "app/window/PdfPrinting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string_view>

#include "app/core/AtomicFile.h"

namespace wren {

namespace {

constexpr double kMarginVertical = 50;  // points
constexpr double kMarginHorizontal = 54;

bool isWholePdf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || info.st_size <= 0) return false;
  std::ifstream file(path, std::ios::binary);
  char magic[5] = {};
  file.read(magic, sizeof magic);
  return file.gcount() == sizeof magic && std::string_view(magic, sizeof magic) == "%PDF-";
}

struct Run {
  OutputFile output;
  std::string temporary;  // the name the printer writes
  std::function<void(bool, const std::string&)> done;
  bool failed = false;
  WebKitWebView* view = nullptr;
  GtkPageSetup* setup = nullptr;  // both with a reference held while printing
  PdfFinishing finishing;
  std::string marks;  // what the page's print marks stand for
};

// GTK's printing to a file lists the file among the recently used ones; a temporary file
// renamed away, or an export the reader did not open, does not belong there. The entry is
// removed once printing ends, and again a moment later should GTK add it after that.
void forgetRecent(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  // Not listed is fine too (asking first warns when the list has never been written).
  gtk_recent_manager_remove_item(gtk_recent_manager_get_default(), uri, nullptr);
  g_free(uri);
}

void finishRun(WebKitPrintOperation* operation, Run* run) {
  forgetRecent(run->temporary);
  g_timeout_add_full(G_PRIORITY_DEFAULT, 1000, [](gpointer path) {
    forgetRecent(*static_cast<std::string*>(path));
    return G_SOURCE_REMOVE;
  }, new std::string(run->temporary), [](gpointer path) { delete static_cast<std::string*>(path); });
  std::string reason = "The page could not be printed.";
  unmarkPage(run->view);
  const bool printed = !run->failed && isWholePdf(run->temporary) &&
                       finishPrintedPdf(run->temporary, run->marks, run->finishing, run->setup);
  // Not committed, the output goes with the run, and with it the temporary file.
  const bool placed = printed && run->output.commit(reason);
  auto done = std::move(run->done);
  g_signal_handlers_disconnect_by_data(operation, run);
  g_object_unref(run->view);
  g_object_unref(run->setup);
  delete run;
  g_object_unref(operation);  // the reference held while printing
  done(placed, reason);
}

}  // namespace

GtkPageSetup* newReaderPageSetup() {
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_top_margin(setup, kMarginVertical, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, kMarginVertical, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup, kMarginHorizontal, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, kMarginHorizontal, GTK_UNIT_POINTS);
  return setup;
}

void printPageToPdf(WebKitWebView* view, GtkPageSetup* setup, GtkPrintSettings* settings, const std::string& path,
                    const PdfFinishing& finishing, std::function<void(bool written)> done) {
  std::string error;
  std::optional<OutputFile> output = OutputFile::open(path, error, kNonBlockingOutput);
  if (!output) {
    done(false);
    return;
  }
  printPageToPdf(view, setup, settings, std::move(*output), finishing,
                 [done = std::move(done)](bool written, const std::string&) { done(written); });
}

void printPageToPdf(WebKitWebView* view, GtkPageSetup* setup, GtkPrintSettings* settings, OutputFile output,
                    const PdfFinishing& finishing, std::function<void(bool written, const std::string& reason)> done) {
  // The printer writes a file by its name; the output delivers it.
  std::string error;
  std::optional<std::string> temporary = output.fileName(error);
  char* uri = temporary ? g_filename_to_uri(temporary->c_str(), nullptr, nullptr) : nullptr;
  if (uri == nullptr) {
    done(false, error);
    return;
  }
  GtkPrintSettings* toFile = settings != nullptr ? gtk_print_settings_copy(settings) : gtk_print_settings_new();
  gtk_print_settings_set_printer(toFile, "Print to File");
  gtk_print_settings_set(toFile, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(toFile, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  // The page is laid out for the paper's width and broken into pages downwards; WebKit
  // prints no header or footer.
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_page_setup(operation, setup);
  webkit_print_operation_set_print_settings(operation, toFile);
  g_object_unref(toFile);
  auto* run = new Run{std::move(output), *temporary, std::move(done)};
  run->view = WEBKIT_WEB_VIEW(g_object_ref(view));
  run->setup = GTK_PAGE_SETUP(g_object_ref(setup));
  run->finishing = finishing;
  // A failure is followed by "finished" as well.
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError*, Run* r) { r->failed = true; }),
                   run);
  g_signal_connect(operation, "finished", G_CALLBACK(finishRun), run);
  // Printed once the page shows where its links and headings land.
  markPageForPrint(view, [operation, run](std::string marks) {
    run->marks = std::move(marks);
    webkit_print_operation_print(operation);
  });
}

}  // namespace wren
