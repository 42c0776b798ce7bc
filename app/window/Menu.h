#pragma once
// The menu bar: Wrenfold Markdown, File, Edit, View, Window, Help, with their shortcuts
// (Ctrl for Command, Alt for Option). Menus name actions only; the actions live on the
// application ("app.") and on each reader window ("win.").

#include <gtk/gtk.h>

#include "app/core/GObjectPtr.h"

namespace wren {

inline constexpr const char* kApplicationName = "Wrenfold Markdown";
inline constexpr const char* kWebsiteHost = WREN_WEBSITE_HOST;

struct MenuBar {
  GObjectPtr<GMenu> model;
  GObjectPtr<GMenu> viewMarkdownSection;  // holds the one item whose title follows the pane
};

// `recentSection` is the list of recent files placed above "Clear Menu".
MenuBar buildMenuBar(GMenuModel* recentSection);

// "View Markdown" while the source is hidden, "Hide Markdown" while it is shown.
void setViewMarkdownTitle(const MenuBar& menu, bool markdownVisible);

// Installs the keyboard shortcuts of the menu commands.
void installAccelerators(GtkApplication* application);

}  // namespace wren
