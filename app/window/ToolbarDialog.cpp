/*
 * Builds a modal window with one switch per entry of kToolbarItems and reports to a callback
 * whenever the reader flips one. A Dialog record attached to the window holds the switches and the
 * callback for the signal handlers. A flip sends the full list of items now on, read from the
 * switches by chosen(); Restore Defaults sends no list at all. Nothing waits for Done, which just
 * closes the window.
 */
#include "app/window/ToolbarDialog.h"

#include <algorithm>
#include <memory>

#include "app/window/ReaderWindowToolbar.h"

namespace wren {

namespace {

struct Dialog {
  std::vector<GtkSwitch*> switches;  // in the order of kToolbarItems
  std::function<void(const std::optional<std::vector<std::string>>&)> changed;
  // Holds back the switches' own reports while Restore Defaults sets them.
  bool restoring = false;
};

// Pairs switches and items by index, so the result follows the order of kToolbarItems whatever
// order `shown` had. With all switches off it is an empty list, which differs from the nullopt of
// restored defaults.
std::vector<std::string> chosen(const Dialog& dialog) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < dialog.switches.size(); ++i) {
    if (gtk_switch_get_active(dialog.switches[i])) items.emplace_back(kToolbarItems[i].identifier);
  }
  return items;
}

}  // namespace

GtkWindow* showToolbarDialog(GtkWindow* parent, const std::vector<std::string>& shown,
                             std::function<void(const std::optional<std::vector<std::string>>&)> changed) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window, "Customize Toolbar");
  gtk_window_set_transient_for(window, parent);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_destroy_with_parent(window, TRUE);

  auto* dialog = new Dialog{{}, std::move(changed)};
  // The window owns the record and deletes it when it goes, so the handlers can use the bare
  // pointer while the window lives.
  g_object_set_data_full(G_OBJECT(window), "wren-toolbar-dialog", dialog,
                         [](gpointer data) { delete static_cast<Dialog*>(data); });

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(column, 18);
  gtk_widget_set_margin_bottom(column, 18);
  gtk_widget_set_margin_start(column, 18);
  gtk_widget_set_margin_end(column, 18);
  GtkWidget* intro = gtk_label_new("Items shown in the toolbar of every window:");
  gtk_label_set_xalign(GTK_LABEL(intro), 0);
  gtk_box_append(GTK_BOX(column), intro);

  GtkWidget* list = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
  gtk_widget_add_css_class(list, "boxed-list");
  gtk_widget_add_css_class(list, "frame");
  for (const ToolbarItem& item : kToolbarItems) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
    gtk_widget_set_margin_top(row, 8);
    gtk_widget_set_margin_bottom(row, 8);
    gtk_widget_set_margin_start(row, 12);
    gtk_widget_set_margin_end(row, 12);
    GtkWidget* name = gtk_label_new(item.name);
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    gtk_widget_set_hexpand(name, TRUE);
    GtkWidget* toggle = gtk_switch_new();
    // Set before the handler is connected, so the starting state is not reported as a change.
    gtk_switch_set_active(GTK_SWITCH(toggle),
                          std::find(shown.begin(), shown.end(), item.identifier) != shown.end());
    gtk_accessible_update_property(GTK_ACCESSIBLE(toggle), GTK_ACCESSIBLE_PROPERTY_LABEL, item.name, -1);
    gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(row), name);
    gtk_box_append(GTK_BOX(row), toggle);
    gtk_list_box_append(GTK_LIST_BOX(list), row);
    dialog->switches.push_back(GTK_SWITCH(toggle));
    g_signal_connect(toggle, "notify::active", G_CALLBACK(+[](GtkSwitch*, GParamSpec*, Dialog* d) {
      if (!d->restoring) d->changed(chosen(*d));
    }), dialog);
  }
  gtk_box_append(GTK_BOX(column), list);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* restore = gtk_button_new_with_mnemonic("_Restore Defaults");
  GtkWidget* done = gtk_button_new_with_mnemonic("_Done");
  gtk_widget_add_css_class(done, "suggested-action");
  gtk_widget_set_hexpand(restore, TRUE);
  gtk_widget_set_halign(restore, GTK_ALIGN_START);
  gtk_box_append(GTK_BOX(buttons), restore);
  gtk_box_append(GTK_BOX(buttons), done);
  gtk_box_append(GTK_BOX(column), buttons);
  g_signal_connect(restore, "clicked", G_CALLBACK(+[](GtkButton*, Dialog* d) {
    // Turning on three switches that were off would otherwise send three lists before the nullopt;
    // with the flag up, the callback runs once.
    d->restoring = true;
    for (GtkSwitch* toggle : d->switches) gtk_switch_set_active(toggle, TRUE);
    d->restoring = false;
    d->changed(std::nullopt);
  }), dialog);
  g_signal_connect_swapped(done, "clicked", G_CALLBACK(gtk_window_destroy), window);

  gtk_window_set_child(window, column);
  // Enter activates Done unless the focused widget uses the key itself.
  gtk_window_set_default_widget(window, done);
  // A plain GTK window does not close on Escape by itself; this binds the key to its built-in
  // close action.
  GtkEventController* escape = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(escape),
                                       gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                                                        gtk_named_action_new("window.close")));
  gtk_widget_add_controller(GTK_WIDGET(window), escape);
  gtk_window_present(window);
  return window;
}

}  // namespace wren
