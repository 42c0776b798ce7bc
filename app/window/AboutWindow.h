#pragma once
// The About window: the icon, the name, the version and the legal notice. One
// window for the whole run; closing only hides it, Escape closes it.

#include <gtk/gtk.h>

#include <string>

namespace wren {

inline constexpr const char* kLegalNotice = "\u00A9 2026 Wrenfold. All rights reserved.";

class AboutWindow {
 public:
  AboutWindow();
  ~AboutWindow();
  AboutWindow(const AboutWindow&) = delete;
  AboutWindow& operator=(const AboutWindow&) = delete;

  // Shows the window, or brings it forward where the user left it.
  void show();
  GtkWindow* window() const { return window_; }

 private:
  GtkWindow* window_;
};

}  // namespace wren
