#pragma once
// Printing with page numbers: the print dialog (with a checkbox for the page numbers and
// title in the margins), then the page printed into a finished PDF, which goes to the
// printer chosen as it is, or into the file chosen with "Print to File".

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "app/window/PdfFinishing.h"

namespace wren {

struct PrintRequest {
  GtkWindow* parent = nullptr;
  WebKitWebView* view = nullptr;
  GtkPageSetup* setup = nullptr;
  GtkPrintSettings* settings = nullptr;  // may be null
  PdfFinishing finishing;
  std::string jobTitle;
};

struct PrintOutcome {
  bool printed = false;                  // false: cancelled, or the job could not be made
  GtkPrintSettings* settings = nullptr;  // what was chosen (borrowed for the call)
  GtkPageSetup* setup = nullptr;
  bool pageNumbers = true;
};

// Runs the dialog modal to the parent; `chosen` is called once the user has chosen (before
// the job is done), not at all when the dialog is cancelled; `failed` when the job cannot be
// printed after all.
void runPrintDialog(const PrintRequest& request, std::function<void(const PrintOutcome&)> chosen,
                    std::function<void()> failed);

}  // namespace wren
