#pragma once
// The wren-file scheme: the preview page asks for the pictures beside the document through
// it. Files are read on a worker thread, only regular files and only up to a size limit,
// and a view's reads stop when it loads another page or goes away.

#include <webkit/webkit.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/core/FileReading.h"

namespace wren {

inline constexpr std::uint64_t kPictureSizeLimit = 128 * kMegabyte;

// Registers the scheme on the context once; later calls do nothing.
void registerLocalFileScheme(WebKitWebContext* context);

// Ends the reads of the view's current page and starts a new set; the page loaded next
// reads under it.
void beginSchemeReads(WebKitWebView* view);
// Ends the reads of the view's current page (the view is going away).
void endSchemeReads(WebKitWebView* view);

}  // namespace wren
