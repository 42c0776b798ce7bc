#pragma once
// The preview's context menu, trimmed to what a read-only local page needs: no reload, no
// history, no new windows, no downloads, no inspector, and nothing WebKit offers disabled
// (such as "Copy Link with Highlight", which needs a web address). Copy, Copy Link, Copy
// Image and Select All stay.

#include <webkit/webkit.h>

namespace wren {

// Removes those items, then separators at either end and doubled ones.
void pruneContextMenu(WebKitContextMenu* menu);

}  // namespace wren
