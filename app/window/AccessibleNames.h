#pragma once
// GTK 4.8 names a button whose label has a mnemonic by the label's raw text and its shown
// text together ("_OK OK"), and a screen reader says both. Without the raw text the shown
// text alone names the button, as it does for a button without a mnemonic.

#include <gtk/gtk.h>

namespace wren {

// Every mnemonic button at or below `root` (the buttons of a dialog, say) named by its text.
inline void nameMnemonicButtonsByTheirText(GtkWidget* root) {
  if (GTK_IS_BUTTON(root) && gtk_button_get_use_underline(GTK_BUTTON(root))) {
    gtk_accessible_reset_property(GTK_ACCESSIBLE(root), GTK_ACCESSIBLE_PROPERTY_LABEL);
  }
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
    nameMnemonicButtonsByTheirText(child);
  }
}

}  // namespace wren
