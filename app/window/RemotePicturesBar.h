#pragma once
// The bar under the header bar that says how many remote pictures of the page were not
// loaded, from how many sites, and offers to load them: for this document this time, or
// always for its folder. Drawn as GNOME's banner (our own revealer: libadwaita 1.2 has none).

#include <gtk/gtk.h>

#include <functional>
#include <set>
#include <string>

namespace wren {

class RemotePicturesBar {
 public:
  RemotePicturesBar();
  GtkWidget* widget() const { return GTK_WIDGET(revealer_); }

  // The addresses not loaded; an empty set hides the bar.
  void show(const std::set<std::string>& blocked);
  void hide();

  bool shown() const { return gtk_revealer_get_reveal_child(revealer_); }
  std::string text() const { return gtk_label_get_text(label_); }

  // "Load Pictures" and "Always for this folder".
  std::function<void()> onLoad;
  std::function<void()> onAlways;
  GtkButton* loadButton() const { return load_; }
  GtkButton* alwaysButton() const { return always_; }

 private:
  GtkRevealer* revealer_;
  GtkLabel* label_;
  GtkButton* load_;
  GtkButton* always_;
};

// "3 pictures from 2 sites were not loaded", for these addresses.
std::string blockedPicturesText(const std::set<std::string>& blocked);

}  // namespace wren
