#pragma once
// The wren-file scheme: the preview page asks for the pictures (and any other file it
// names) through it. A file is served only when it lies inside the folders of the page
// (PageRequests), only once per page whatever query its address carries, and within the
// page's budgets; it is streamed from the file, not held in memory. A page written as it is
// shown comes through it too, under the document's own address.

#include <webkit/webkit.h>

#include <string>

namespace wren {

// Registers the scheme on the context once; later calls do nothing.
void registerLocalFileScheme(WebKitWebContext* context);

// The next request of `view` for `url` (the document's own address, which the view then
// loads) is answered with this page as it is written, instead of the file.
void offerPage(WebKitWebView* view, const std::string& url, GInputStream* page);

}  // namespace wren
