/*
 * Works on both sides of printing a page to PDF. Before it, a script puts marks in the page and
 * returns a string describing them; afterwards that string goes back in with the printed file, and
 * the finisher reads it together with the margins and options. Marking is asynchronous, so its
 * caller goes on in the `ready` callback, while finishing blocks and holds the whole file in
 * memory. The caller keeps the string in between.
 */
#include "app/window/PdfFinishing.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/core/PageScripts.h"
#include "app/core/PdfMarkScripts.h"

namespace wren {

namespace {

// On the heap because the script ends after markPageForPrint has returned; the callback takes it
// back into a unique_ptr, which frees it.
struct Marking {
  WebKitWebView* view;  // a reference held while the script runs
  std::function<void(std::string)> ready;
};

// Writes over the file in place, so that it keeps what its making gave it.
bool overwrite(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, since buffered bytes may be written out only here and an error then
  // still shows in fail().
  file.close();
  return !file.fail();
}

}  // namespace

void markPageForPrint(WebKitWebView* view, std::function<void(std::string)> ready) {
  auto* marking = new Marking{WEBKIT_WEB_VIEW(g_object_ref(view)), std::move(ready)};
  // In the reader's own world, where names the page defines cannot stand in for ours.
  webkit_web_view_evaluate_javascript(
      view, kMarkForPrintScript, -1, kReaderScriptWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Marking> marking(static_cast<Marking*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string marks;
        // A failed script or a result that is no string leaves `marks` empty; `ready` runs all the
        // same, so the caller is never left waiting.
        if (value != nullptr && jsc_value_is_string(value)) {
          char* text = jsc_value_to_string(value);
          marks = text != nullptr ? text : "";
          g_free(text);
        }
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) {
          std::fprintf(stderr, "wrenfold-markdown: the page could not be marked for the PDF: %s\n", error->message);
          g_error_free(error);
        }
        auto ready = std::move(marking->ready);
        g_object_unref(marking->view);
        ready(std::move(marks));
      },
      marking);
}

// No callback is given, so nobody waits for this script and its errors are dropped.
void unmarkPage(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(view, kUnmarkScript, -1, kReaderScriptWorld, nullptr, nullptr, nullptr,
                                      nullptr);
}

bool finishPrintedPdf(const std::string& path, const std::string& marks, const PdfFinishing& finishing,
                      GtkPageSetup* setup) {
  std::ifstream in(path, std::ios::binary);
  const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The iterators read the stream's buffer and leave its state alone, so this catches a file that
  // could not be opened.
  if (!in.good() && !in.eof()) return false;
  pdf::FinishOptions options;
  options.marks = pdf::readPageMarks(marks);
  options.info = finishing.info;
  options.pageNumbers = finishing.pageNumbers;
  options.pageRanges = finishing.pageRanges;
  // Asked for in points, the default unit of PDF coordinates, whatever unit the setup was made in.
  options.topMargin = gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS);
  options.bottomMargin = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_POINTS);
  std::string error;
  const gint64 start = g_get_monotonic_time();
  const std::optional<pdf::Finished> finished = pdf::finishPdf(printed, options, error);
  // The benchmark against Chromium (bench/app/pdf-against-chromium.sh) reports this share.
  if (g_getenv("WREN_PDF_TIMING") != nullptr) {
    // The clock counts microseconds: 12500 prints as 12.5 ms. After a failure the size out is that
    // of the printed bytes, which stay in place.
    std::fprintf(stderr, "pdf-finishing: %.1f ms, %zu bytes in, %zu out\n", (g_get_monotonic_time() - start) / 1000.0,
                 printed.size(), finished ? finished->pdf.size() : printed.size());
  }
  // Nothing has been written yet, so the file still holds the PDF as printed and the caller is
  // told it succeeded.
  if (!finished) {
    std::fprintf(stderr, "wrenfold-markdown: warning: the PDF is written as printed, without links, bookmarks "
                 "or page numbers: %s\n", error.c_str());
    return true;
  }
  // Opening for writing empties the file, so after a failed write the printed bytes, still in
  // memory, are put back.
  if (overwrite(path, finished->pdf)) return true;
  return overwrite(path, printed);
}

}  // namespace wren
