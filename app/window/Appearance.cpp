#include "app/window/Appearance.h"

#include <string>

#include "app/core/SessionBus.h"

namespace wren {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr int kPortalTimeoutMs = 300;  // a portal slower than this at start is no portal

// A name that asks for the dark variant: "Adwaita:dark", "Adwaita-dark", "Foo-Dark".
bool namesDarkVariant(const char* theme) {
  if (theme == nullptr) return false;
  std::string lower(theme);
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  return lower.ends_with(":dark") || lower.ends_with("-dark");
}

// The session bus if one is there; never starts one.
GDBusConnection* sessionBusIfAny() {
  const std::optional<std::string> address = sessionBusAddress();
  if (!address) return nullptr;
  return g_dbus_connection_new_for_address_sync(
      address->c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

}  // namespace

Appearance& Appearance::instance() {
  static Appearance* appearance = new Appearance();  // for the whole run
  return *appearance;
}

Appearance::Appearance() {
  // The theme changing while the reader runs.
  g_signal_connect_swapped(gtk_settings_get_default(), "notify::gtk-theme-name",
                           G_CALLBACK(+[](Appearance* self) { self->update(); }), this);
  readPortal();
  update();
}

void Appearance::readPortal() {
  bus_ = GObjectPtr<GDBusConnection>::adopt(sessionBusIfAny());
  if (!bus_) return;
  portalSignal_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kPortal, kSettings, "SettingChanged", kPortalPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer self) {
        const char* ns = nullptr;
        const char* key = nullptr;
        GVariant* value = nullptr;
        g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
        if (g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) {
          auto* appearance = static_cast<Appearance*>(self);
          appearance->setDesktopScheme(value);
          appearance->update();
        }
        g_variant_unref(value);
      },
      this, nullptr);
  // Read once at start, before the first window, so it never shows in the wrong colours.
  // ReadOne is the current method; older portals only have Read, which wraps the value once more.
  GVariant* reply = g_dbus_connection_call_sync(bus_.get(), kPortal, kPortalPath, kSettings, "ReadOne",
                                                g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) {
    reply = g_dbus_connection_call_sync(bus_.get(), kPortal, kPortalPath, kSettings, "Read",
                                        g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                                        G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, nullptr);
  }
  if (reply == nullptr) return;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  setDesktopScheme(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void Appearance::setDesktopScheme(GVariant* value) {
  // Read wraps the value in one more variant.
  GVariant* inner = value;
  while (inner != nullptr && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    if (inner != value) g_variant_unref(inner);
    inner = unwrapped;
  }
  if (inner == nullptr || !g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    desktop_ = Scheme::Default;
  } else {
    const guint32 scheme = g_variant_get_uint32(inner);
    desktop_ = scheme == 1 ? Scheme::PreferDark : scheme == 2 ? Scheme::PreferLight : Scheme::Default;
  }
  if (inner != nullptr && inner != value) g_variant_unref(inner);
}

bool Appearance::themeIsDark() const {
  if (namesDarkVariant(g_getenv("GTK_THEME"))) return true;
  char* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
  const bool dark = namesDarkVariant(name);
  g_free(name);
  return dark;
}

void Appearance::update() {
  bool dark = themeIsDark();
  if (forced_) {
    dark = *forced_;
  } else if (preference_ != StylePreference::FollowSystem) {
    dark = preference_ == StylePreference::Dark;
  } else if (desktop_ == Scheme::PreferDark) {
    dark = true;
  }
  // The style manager follows this answer only; it does not ask the portal again.
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(),
                                     dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
  if (dark == dark_) return;
  dark_ = dark;
  // Subscribers may unsubscribe as they are told.
  const auto copy = subscribers_;
  for (const auto& [id, changed] : copy) {
    if (subscribers_.count(id)) changed();
  }
}

void Appearance::setPreference(StylePreference preference) {
  preference_ = preference;
  update();
}

void Appearance::force(std::optional<bool> dark) {
  forced_ = dark;
  update();
}

unsigned Appearance::subscribe(std::function<void()> changed) {
  const unsigned id = nextSubscription_++;
  subscribers_[id] = std::move(changed);
  return id;
}

void Appearance::unsubscribe(unsigned subscription) { subscribers_.erase(subscription); }

}  // namespace wren
