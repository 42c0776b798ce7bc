#pragma once
// Where the keyboard focus is, asked of the window rather than of the desktop: a widget
// holds the focus when it, or something inside it (an entry's text), is its window's focus
// widget, whether or not the window is the active one.

#include <gtk/gtk.h>

namespace wren {

inline bool holdsFocus(GtkWidget* widget) {
  GtkRoot* root = gtk_widget_get_root(widget);
  GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
  return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

}  // namespace wren
