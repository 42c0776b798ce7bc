/*
 * Starts loading the page on construction and hands its web view to a task once that is over. The
 * folders and the rule for remote pictures are set before the load begins, and the window gives
 * the layout its width.
 */
#include "app/window/WholePage.h"

#include "app/window/PageRenderJobs.h"

namespace wren {

WholePage::WholePage(const md::Markdown& document, const std::string& title, const std::string& baseURL,
                     const std::vector<std::string>& readableFolders, RemotePictures remote)
    : preview_(1.0, PreviewWebView::Process::Own), window_(gtk_window_new()) {
  preview_.setReadableFolders(readableFolders);
  preview_.setRemotePictures(remote);
  // Laid out as in a window; never shown.
  gtk_window_set_default_size(GTK_WINDOW(window_), 880, 940);
  gtk_window_set_child(GTK_WINDOW(window_), preview_.widget());
  preview_.loadPage(previewPage(document, title), baseURL);
}

// The body runs before members are destroyed, so the window goes before the preview whose widget
// it holds.
WholePage::~WholePage() { gtk_window_destroy(GTK_WINDOW(window_)); }

void WholePage::whenLoaded(std::function<void(WebKitWebView*, std::size_t)> task) {
  preview_.whenPageLoadedWithin(kPictureWaitMilliseconds, [this, task = std::move(task)](std::size_t abandoned) {
    task(preview_.view(), abandoned);
  });
}

}  // namespace wren
