/*
 * Trims WebKit's context menu in place, then adds entries that copy text the page reported.
 * Pruning makes three passes: unwanted entries go first, then separators that lead or repeat, then
 * one left at the end, since each pass can judge only what the one before it left. The added
 * entries are custom actions, the very kind pruning takes out, so pruning has to run before they
 * are appended. The text to copy travels inside each menu item as its action's target, so no state
 * is kept here between calls.
 */
#include "app/window/PreviewContextMenu.h"

#include <algorithm>
#include <iterator>

namespace wren {

namespace {

constexpr WebKitContextMenuAction kRemoved[] = {
    WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
    WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
    WEBKIT_CONTEXT_MENU_ACTION_STOP,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
};

bool isSeparator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item) != FALSE; }

// WebKit's own entries that cannot work in this page: those it offers disabled ("Copy Link
// with Highlight" over a selection, which needs a web address), and any of its entries
// without a stock action, since the reader adds none of its own.
bool cannotWork(WebKitContextMenuItem* item) {
  // Separators are spared here and judged by the later passes, which look at their neighbours.
  if (isSeparator(item)) return false;
  if (webkit_context_menu_item_get_stock_action(item) == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM) return true;
  GAction* action = webkit_context_menu_item_get_gaction(item);
  // An entry without an action has no enabled state to go by, so it stays.
  return action != nullptr && !g_action_get_enabled(action);
}

}  // namespace

void pruneContextMenu(WebKitContextMenu* menu) {
  // Goes from last to first, so a removal shifts only items already seen. Testing before the
  // decrement ends the loop on an empty menu.
  for (guint i = webkit_context_menu_get_n_items(menu); i-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (std::find(std::begin(kRemoved), std::end(kRemoved), action) != std::end(kRemoved) || cannotWork(item)) {
      webkit_context_menu_remove(menu, item);
    }
  }
  // Separators only between items, never two in a row.
  bool previousWasSeparator = true;  // at the start, a separator has nothing before it
  // After a removal the index stays put, because the next item has moved into that place. Of
  // separator, separator, Copy, only Copy is left.
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    const bool separator = isSeparator(item);
    if (separator && previousWasSeparator) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    previousWasSeparator = separator;
    ++i;
  }
  // The pass above can leave a separator after the last entry; this takes it off, and the loop
  // ends by itself once the count is zero.
  while (guint count = webkit_context_menu_get_n_items(menu)) {
    WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
    if (!isSeparator(last)) break;
    webkit_context_menu_remove(menu, last);
  }
}

// Takes off one line break at most: text ending in two keeps one, so a blank last line of the code
// survives.
std::string codeBlockText(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void copyToClipboard(GtkWidget* view, const std::string& text) {
  gdk_clipboard_set_text(gtk_widget_get_clipboard(view), text.c_str());
}

std::vector<std::pair<std::string, std::string>> addCopyItems(WebKitContextMenu* menu, GtkWidget* view,
                                                              const ContextTarget& target) {
  std::vector<std::pair<std::string, std::string>> added;
  if (target.code) added.emplace_back("Copy Code", codeBlockText(*target.code));
  if (target.headingLink) added.emplace_back("Copy Link to Heading", *target.headingLink);
  if (added.empty()) return added;
  // The separator is for setting the new entries off from others; in an empty menu it would stand
  // first.
  if (webkit_context_menu_get_n_items(menu) > 0) webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  for (const auto& [label, text] : added) {
    GSimpleAction* action = g_simple_action_new("wren-copy-text", G_VARIANT_TYPE_STRING);
    // The view may go while the menu's item still holds the action.
    g_signal_connect_object(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* text, GtkWidget* view) {
      copyToClipboard(view, g_variant_get_string(text, nullptr));
    }), view, G_CONNECT_DEFAULT);
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), label.c_str(),
                                                                               g_variant_new_string(text.c_str())));
    // The menu item keeps its own reference to the action, so the one from creation is given up
    // here.
    g_object_unref(action);
  }
  return added;
}

}  // namespace wren
