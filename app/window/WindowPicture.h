#pragma once
// A PNG picture of a window as it is on screen: the window drawn after its next paint over
// the theme's window background, with the web page's own snapshot drawn over the web
// view's area (the page is drawn by WebKit's processes, not by the window), and an open
// popover (a menu, which is a surface of its own) drawn where it shows.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>

namespace wren {

// Writes the picture to `path`; `done` gets whether it was written. `page` and `popover`
// may be null.
void saveWindowPicture(GtkWindow* window, WebKitWebView* page, const std::string& path,
                       std::function<void(bool written)> done, GtkPopover* popover = nullptr);

}  // namespace wren
