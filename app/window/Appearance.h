#pragma once
// Whether the reader is dark, decided in one place and followed live by everything that
// draws (the source pane's colours, the page, which WebKit styles from GTK's settings).
//
// In order: the user's style in Preferences (light or dark, unless it follows the system),
// then the desktop's choice published by the settings portal (color-scheme in
// org.freedesktop.appearance, read at start and followed through SettingChanged; no bus or
// no portal is no choice), then the theme in use (a dark variant in GTK_THEME or the theme
// name). The answer is handed to libadwaita's style manager as a forced light or dark
// scheme: its widgets follow it, and it sets GTK's dark-theme setting, which WebKit's
// prefers-color-scheme follows.

#include <adwaita.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>

#include "app/core/GObjectPtr.h"
#include "app/core/Settings.h"

namespace wren {

class Appearance {
 public:
  enum class Scheme { Default, PreferDark, PreferLight };

  // One for the program, made on first use on the main thread (after GTK is initialised).
  static Appearance& instance();

  bool isDark() const { return dark_; }
  // The desktop's choice, as the portal last said it (Default without a portal).
  Scheme desktopScheme() const { return desktop_; }

  // The user's style, from Preferences.
  void setPreference(StylePreference preference);
  StylePreference preference() const { return preference_; }

  // A scripted run's dark picture: dark (or light) whatever the user and the desktop say,
  // until forced with nothing, which returns to their choice.
  void force(std::optional<bool> dark);

  // Calls `changed` after every change of isDark(); the number ends the subscription.
  unsigned subscribe(std::function<void()> changed);
  void unsubscribe(unsigned subscription);

 private:
  Appearance();
  void readPortal();
  void setDesktopScheme(GVariant* value);
  void update();
  bool themeIsDark() const;

  bool dark_ = false;
  StylePreference preference_ = StylePreference::FollowSystem;
  Scheme desktop_ = Scheme::Default;
  std::optional<bool> forced_;
  GObjectPtr<GDBusConnection> bus_;
  guint portalSignal_ = 0;
  unsigned nextSubscription_ = 1;
  std::map<unsigned, std::function<void()>> subscribers_;
};

}  // namespace wren
