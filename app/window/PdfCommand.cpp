#include "app/window/PdfCommand.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/core/AtomicFile.h"
#include "app/core/DocumentRules.h"
#include "app/core/ExportNaming.h"
#include "app/core/FileReading.h"
#include "app/core/GObjectPtr.h"
#include "app/core/Navigation.h"
#include "app/core/PdfDocumentInfo.h"
#include "app/core/PrivateDisplay.h"
#include "app/core/Settings.h"
#include "app/core/TextDecoding.h"
#include "app/core/LocalFileRules.h"
#include "app/window/DiagramExports.h"
#include "app/window/PageRenderJobs.h"
#include "app/window/PdfPrinting.h"
#include "app/window/PreviewWebView.h"

namespace wren {

int runPdfCommand(const std::string& input, const std::string& destination, bool pageNumbers,
                  std::optional<RemotePicturesChoice> remote) {
  // Named, as GTK records it wherever it goes.
  g_set_prgname("wrenfold-markdown");
  // Without a display, one of our own for the run when Xvfb is installed.
  std::unique_ptr<PrivateDisplay> privateDisplay;
  if (g_getenv("DISPLAY") == nullptr && g_getenv("WAYLAND_DISPLAY") == nullptr) privateDisplay = PrivateDisplay::start();
  // The window is never shown: nothing for a screen reader, and no warning without its bus.
  g_setenv("GTK_A11Y", "none", FALSE);
  if (!gtk_init_check()) {
    std::fprintf(stderr, "wrenfold-markdown: --to pdf needs a display, and none can be opened (is DISPLAY set?)\n");
    return 2;
  }
  // A conversion on the command line leaves nothing in the recently used files.
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
  std::string error;
  const std::optional<std::string> bytes = readInputBounded(input, kCommandLineInputLimit, &error);
  if (!bytes) {
    std::fprintf(stderr, "wrenfold-markdown: cannot open \"%s\": %s\n", input.c_str(), error.c_str());
    return 2;
  }
  // Where the PDF goes, before any work: a destination that cannot take it is said at once.
  std::optional<OutputFile> output = OutputFile::open(destination, error);
  if (!output) {
    std::fprintf(stderr, "wrenfold-markdown: cannot write the PDF \"%s\": %s\n", destination.c_str(), error.c_str());
    return 1;
  }
  // Pictures resolve against the document's folder; standard input stands in the current one.
  const std::string path = standardizePath(input == "-" ? "Untitled.md" : input);
  const std::string title = input == "-" ? "Untitled" : path.substr(path.find_last_of('/') + 1);
  const md::Markdown document = md::Markdown::parse(decodeText(*bytes));
  // Diagrams are drawn first, and printed as the page shows them (vector pictures).
  bool diagramsDrawn = false;
  whenDiagramsDrawn(document, [&diagramsDrawn] { diagramsDrawn = true; });
  while (!diagramsDrawn) g_main_context_iteration(nullptr, TRUE);
  const std::string page = previewPage(document, title);

  PreviewWebView preview(1.0);
  preview.setReadableFolders(readableFoldersFor(path));
  preview.setRemotePictures(exportLoadsRemotePictures(remote, path) ? RemotePictures::Load : RemotePictures::Never);
  // Laid out as in a window; never shown.
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 880, 940);
  gtk_window_set_child(GTK_WINDOW(window), preview.widget());
  preview.loadPage(page, schemeURLForPath(path));

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int status = 1;
  std::string reason;
  GObjectPtr<GtkPageSetup> setup = GObjectPtr<GtkPageSetup>::adopt(newReaderPageSetup());
  preview.whenPageLoadedWithin(kPictureWaitMilliseconds, [&](std::size_t abandoned) {
    if (abandoned > 0) {
      std::fprintf(stderr, "wrenfold-markdown: %zu %s not arrived after %d seconds and %s left out of the PDF\n",
                   abandoned, abandoned == 1 ? "picture had" : "pictures had", kPictureWaitMilliseconds / 1000,
                   abandoned == 1 ? "is" : "are");
    }
    PdfFinishing finishing;
    finishing.info = pdfDocumentInfo(document, input == "-" ? "Untitled" : exportBaseName(path));
    finishing.pageNumbers = pageNumbers;
    printPageToPdf(preview.view(), setup.get(), nullptr, std::move(*output), finishing,
                   [&](bool written, const std::string& why) {
      status = written ? 0 : 1;
      reason = why;
      g_main_loop_quit(loop);
    });
  });
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  gtk_window_destroy(GTK_WINDOW(window));
  if (status != 0) {
    std::fprintf(stderr, "wrenfold-markdown: cannot write the PDF \"%s\": %s\n", destination.c_str(), reason.c_str());
  }
  return status;
}

}  // namespace wren
