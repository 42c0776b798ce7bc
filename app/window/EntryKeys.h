#pragma once
// Shift+Enter in a search field: find the previous match, as Enter finds the next.

#include <gtk/gtk.h>

namespace wren {

// Calls `previous(data)` when Shift+Enter is pressed in `entry`.
inline void onShiftEnter(GtkWidget* entry, void (*previous)(gpointer data), gpointer data) {
  GtkEventController* keys = gtk_event_controller_key_new();
  g_object_set_data(G_OBJECT(keys), "wren-previous", reinterpret_cast<gpointer>(previous));
  g_signal_connect(keys, "key-pressed", G_CALLBACK(+[](GtkEventControllerKey* self, guint key, guint,
                                                       GdkModifierType state, gpointer target) -> gboolean {
    const bool enter = key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter;
    if (!enter || !(state & GDK_SHIFT_MASK)) return FALSE;
    reinterpret_cast<void (*)(gpointer)>(g_object_get_data(G_OBJECT(self), "wren-previous"))(target);
    return TRUE;
  }), data);
  gtk_widget_add_controller(entry, keys);
}

}  // namespace wren
