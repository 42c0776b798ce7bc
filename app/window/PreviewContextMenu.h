#pragma once
// The preview's context menu, trimmed to what a read-only local page needs: no reload, no
// history, no new windows, no downloads, no inspector, and nothing WebKit offers disabled
// (such as "Copy Link with Highlight", which needs a web address). Copy, Copy Link, Copy
// Image and Select All stay.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wren {

// Removes those items, then separators at either end and doubled ones.
void pruneContextMenu(WebKitContextMenu* menu);

// What was right-clicked, as the page's script told: the text of the code block and the
// address of the heading, each when there is one.
struct ContextTarget {
  std::optional<std::string> code;
  std::optional<std::string> headingLink;
};

// The text of a code block as the Markdown holds it: the page's text of its <code>, which
// ends with the line break of its last line, without that break.
std::string codeBlockText(std::string text);

// Adds "Copy Code" and "Copy Link to Heading" for what the target holds, each putting its
// text on `view`'s clipboard. Returns the items added, by label, with the text each copies.
std::vector<std::pair<std::string, std::string>> addCopyItems(WebKitContextMenu* menu, GtkWidget* view,
                                                              const ContextTarget& target);

// Puts the text on the widget's clipboard.
void copyToClipboard(GtkWidget* view, const std::string& text);

}  // namespace wren
