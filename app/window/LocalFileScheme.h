#pragma once
// The wren-file scheme: the preview page asks for the pictures beside the document through
// it; files are read on a worker thread and handed back on the main thread.

#include <webkit/webkit.h>

namespace wren {

// Registers the scheme on the context once; later calls do nothing.
void registerLocalFileScheme(WebKitWebContext* context);

}  // namespace wren
