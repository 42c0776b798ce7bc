#pragma once
// The wren-file scheme: the preview page asks for the pictures (and any other file it
// names) through it. A file is served only when it lies inside the folders of the page
// (PageRequests), only once per page whatever query its address carries, and within the
// page's budgets; it is streamed from the file, not held in memory.

#include <webkit/webkit.h>

namespace wren {

// Registers the scheme on the context once; later calls do nothing.
void registerLocalFileScheme(WebKitWebContext* context);

}  // namespace wren
