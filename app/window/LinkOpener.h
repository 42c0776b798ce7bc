#pragma once
// Where a link clicked in the preview goes outside the reader. A document is whatever
// someone sent: web links open at once; mail, other schemes and local files only after the
// user agreed, on a question that shows the whole address or name as it is and names the
// application that takes it; and files that run code (an executable bit, a desktop entry,
// a program or script by name or by content) are never handed to the system, only shown
// in the file manager.

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace wren {

// How the reader hands things to the desktop; tests replace it.
struct SystemLauncher {
  std::function<void(GtkWindow* parent, const std::string& uri)> openURI;
  std::function<void(GtkWindow* parent, const std::string& path)> showInFolder;

  // gtk_show_uri, and the file manager's ShowItems over D-Bus (or the folder opened).
  static SystemLauncher desktop();
};

// Follows a link that leaves the page; Markdown files go to `openDocument`, with the anchor
// the link names in them ("" for none).
void followLink(GtkWindow* parent, const std::string& url, const SystemLauncher& launcher,
                const std::function<void(const std::string& path, const std::string& anchor)>& openDocument);

}  // namespace wren
