#pragma once
// The whole page of a document the window shows a piece at a time, laid out in a window that
// is never shown: printing and PDF need every piece's text, whatever that costs while they
// run. Its web content process is its own, and ends with it.

#include <webkit/webkit.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/window/PreviewWebView.h"
#include "markdown/Model.h"

namespace wren {

class WholePage {
 public:
  WholePage(const md::Markdown& document, const std::string& title, const std::string& baseURL,
            const std::vector<std::string>& readableFolders, RemotePictures remote);
  ~WholePage();
  WholePage(const WholePage&) = delete;
  WholePage& operator=(const WholePage&) = delete;

  // Runs `task` with the view once the page has loaded, pictures still on their way given
  // kPictureWaitMilliseconds (how many were left out).
  void whenLoaded(std::function<void(WebKitWebView* view, std::size_t abandoned)> task);

 private:
  PreviewWebView preview_;
  GtkWidget* window_;  // ours: destroyed with us
};

}  // namespace wren
