#pragma once
// Prints a loaded page into a PDF file without any dialog. The PDF is printed into a
// temporary file and delivered once it is whole, as every export is (AtomicFile.h), so the
// destination never holds part of one.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "app/core/AtomicFile.h"
#include "app/window/PdfFinishing.h"

namespace wren {

// A page setup with the reader's margins: 50 points above and below, 54 left and right, on
// the default paper.
GtkPageSetup* newReaderPageSetup();

// Prints the page `view` shows with `setup` (and `settings`, when given, for everything but
// the printer and destination), finished with links, bookmarks and (when asked) page
// numbers; `done` gets whether `path` now holds the PDF. A named pipe with no reader fails
// at once: the window must not wait for one.
void printPageToPdf(WebKitWebView* view, GtkPageSetup* setup, GtkPrintSettings* settings, const std::string& path,
                    const PdfFinishing& finishing, std::function<void(bool written)> done);

// The same into an output already opened; `done` gets the reason when it fails.
void printPageToPdf(WebKitWebView* view, GtkPageSetup* setup, GtkPrintSettings* settings, OutputFile output,
                    const PdfFinishing& finishing, std::function<void(bool written, const std::string& reason)> done);

}  // namespace wren
