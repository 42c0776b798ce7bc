#pragma once
// The primary menu of every reader window (the header bar's menu button): opening and
// exporting the document, the view with its zoom row, and the application's own windows.
// Menus name actions only; the actions live on the application ("app.") and on each reader
// window ("win."), and their keys in the shortcut table (Shortcuts.h).

#include <gtk/gtk.h>

#include "app/core/GObjectPtr.h"

namespace wren {

inline constexpr const char* kApplicationName = "Wrenfold Markdown";
// The custom item of the menu where each window puts its zoom row (− 100% +).
inline constexpr const char* kZoomRowName = "zoom";

struct PrimaryMenu {
  GObjectPtr<GMenu> model;
  // Open … Print…: the commands a File menu holds, the same sections as the first three of
  // `model`.
  GObjectPtr<GMenu> fileSection;
};

// `recentSection` is the list of recent files placed above "Clear List".
PrimaryMenu buildPrimaryMenu(GMenuModel* recentSection);

}  // namespace wren
