#pragma once
// The About window in the platform's form (AdwAboutWindow): the icon, the name, the version
// and the legal notice, nothing else. One window for the whole run; closing only hides it,
// Escape closes it.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace wren {

inline constexpr const char* kWebsiteHost = WREN_WEBSITE_HOST;  // the maker's web site
inline constexpr const char* kLegalNotice = "\u00A9 2026 Wrenfold. All rights reserved.";

class AboutWindow {
 public:
  AboutWindow();
  ~AboutWindow();
  AboutWindow(const AboutWindow&) = delete;
  AboutWindow& operator=(const AboutWindow&) = delete;

  // Shows the window over `parent` (which may be null), or brings it forward.
  void show(GtkWindow* parent);
  GtkWindow* window() const { return GTK_WINDOW(window_); }

  // What the window tells, each text once, in order: the name, "Version " and the version,
  // the legal notice, then anything else it holds (developers, a web site, a licence…).
  std::vector<std::string> contents() const;

 private:
  AdwAboutWindow* window_;
};

}  // namespace wren
