#pragma once
// The reader's side of finishing a printed PDF (pdf/PdfFinisher.h): marking the page
// before it is printed, and finishing the file WebKit wrote.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pdf/PdfFinisher.h"

namespace wren {

struct PdfFinishing {
  pdf::DocumentInfo info;
  bool pageNumbers = true;
  std::vector<std::pair<int, int>> pageRanges;  // the pages kept (from 0, both ends in); empty: all
};

// Marks the links, their targets and the headings of the page for print, then calls
// `ready` with what the marks stand for (empty when the page could not be marked).
void markPageForPrint(WebKitWebView* view, std::function<void(std::string marks)> ready);
// Takes the marks out of the page again.
void unmarkPage(WebKitWebView* view);

// Finishes the PDF at `path` in place, with the margins of `setup`. When it cannot be
// finished the file stays as WebKit printed it, with a warning on standard error. False
// only when the file could be written neither way.
bool finishPrintedPdf(const std::string& path, const std::string& marks, const PdfFinishing& finishing,
                      GtkPageSetup* setup);

}  // namespace wren
