#pragma once
// The one table of keyboard shortcuts. The application's accelerators are installed from
// it and the Keyboard Shortcuts window is made from it, so the window cannot show a key
// that does not work, nor miss one that does.

#include <gtk/gtk.h>

#include <array>
#include <span>
#include <string>

namespace wren {

struct Shortcut {
  const char* group;   // the heading it is listed under in the Keyboard Shortcuts window
  const char* title;   // what it does, as that window says it
  const char* action;  // "app." or "win." action
  std::array<const char*, 2> keys;  // GTK accelerators; the second may be nullptr
};

std::span<const Shortcut> shortcutTable();

// Gives every action of the table its keys.
void installAccelerators(GtkApplication* application);

// The Keyboard Shortcuts window, modal to `parent`: the table's groups in order, each
// shortcut with its keys.
GtkWindow* showShortcutsWindow(GtkWindow* parent);

// The window's definition for GtkBuilder (for tests reading what it lists).
std::string shortcutsWindowDefinition();

}  // namespace wren
