#pragma once
// Prints a loaded page into a PDF file without any dialog. The PDF is written beside the
// destination and renamed into place once it is whole, so the destination never holds part
// of one.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "app/window/PdfFinishing.h"

namespace wren {

// A page setup with the reader's margins: 50 points above and below, 54 left and right, on
// the default paper.
GtkPageSetup* newReaderPageSetup();

// Prints the page `view` shows with `setup` (and `settings`, when given, for everything but
// the printer and destination), finished with links, bookmarks and (when asked) page
// numbers; `done` gets whether `path` now holds the PDF.
void printPageToPdf(WebKitWebView* view, GtkPageSetup* setup, GtkPrintSettings* settings, const std::string& path,
                    const PdfFinishing& finishing, std::function<void(bool written)> done);

}  // namespace wren
