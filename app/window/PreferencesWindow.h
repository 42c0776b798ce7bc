#pragma once
// Preferences (AdwPreferencesWindow, Ctrl+comma): the style (follow the system, light,
// dark), the zoom, the outline, page numbers in print and the header bar's items. A change applies at once to
// every window and is remembered. The page is made of groups, one function each, listed in
// one table in the .cpp: a new setting is one more row in a group, or one more group.

#include <adwaita.h>
#include <gtk/gtk.h>

#include "app/core/GObjectPtr.h"
#include "app/window/ReaderWindow.h"

namespace wren {

class PreferencesWindow {
 public:
  // `services` apply the changes; they outlive this object.
  explicit PreferencesWindow(ReaderServices& services) : services_(services) {}
  ~PreferencesWindow();
  PreferencesWindow(const PreferencesWindow&) = delete;
  PreferencesWindow& operator=(const PreferencesWindow&) = delete;

  // Shows the window over `parent`, made afresh from the settings as they are, or brings
  // the open one forward.
  void show(GtkWindow* parent);
  // The open window, or null.
  GtkWindow* window() const { return window_; }
  // The zoom changed (a window's command, a pinch): the zoom row follows.
  void zoomChanged(double zoom);

  struct Rows;  // the rows that follow changes made elsewhere

 private:
  ReaderServices& services_;
  GtkWindow* window_ = nullptr;  // owned by GTK while open; cleared when it goes
  Rows* rows_ = nullptr;         // owned by the window
};

}  // namespace wren
