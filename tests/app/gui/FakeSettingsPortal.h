/*
 * Serves one setting over D-Bus from a private main loop. The constructor starts the thread and
 * returns once serve() has finished its setup, successfully or not, so a test should check owned()
 * before relying on the answers. From then on the test's thread changes only the atomic scheme and
 * hands other work to the loop with g_main_context_invoke; the destructor stops the loop the same
 * way and joins.
 */
#pragma once
// A stand-in for the desktop's settings portal on the session bus: it owns
// org.freedesktop.portal.Desktop and answers color-scheme (0 none, 1 prefer dark, 2 prefer
// light) from a thread of its own, so that the program under test may wait for it.

#include <gio/gio.h>

#include <atomic>
#include <string>
#include <thread>

namespace wren::test {

class FakeSettingsPortal {
 public:
  // The wait also makes the plain pointers usable from this thread: serve() sets context_, loop_
  // and bus_ before it stores true in the atomic ready_, and does not change them afterwards.
  explicit FakeSettingsPortal(guint32 scheme) : scheme_(scheme), thread_([this] { serve(); }) {
    while (!ready_) g_usleep(1000);
  }
  ~FakeSettingsPortal() {
    // The serving thread owns the context, so the quit is queued and runs inside the loop. Even
    // when it is queued before g_main_loop_run starts, it is not lost.
    g_main_context_invoke(context_, [](gpointer loop) {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
  }
  FakeSettingsPortal(const FakeSettingsPortal&) = delete;
  FakeSettingsPortal& operator=(const FakeSettingsPortal&) = delete;

  bool owned() const { return owned_; }

  // Changes the scheme and tells the bus, as the portal does.
  void setScheme(guint32 scheme) {
    // Stored before the signal is queued, so a read arriving in between already gets the new
    // value. The signal takes the value when it is sent: two quick changes may both announce the
    // second.
    scheme_ = scheme;
    g_main_context_invoke(context_, [](gpointer self) {
      auto* portal = static_cast<FakeSettingsPortal*>(self);
      g_dbus_connection_emit_signal(portal->bus_, nullptr, "/org/freedesktop/portal/desktop",
                                    "org.freedesktop.portal.Settings", "SettingChanged",
                                    g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                  g_variant_new_uint32(portal->scheme_)),
                                    nullptr);
      return G_SOURCE_REMOVE;
    }, this);
  }

 private:
  static constexpr const char* kInterface =
      "<node><interface name='org.freedesktop.portal.Settings'>"
      "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='v' direction='out'/></method>"
      "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='v' direction='out'/></method>"
      "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
      "</interface></node>";

  void serve() {
    context_ = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread's default when the object is
    // registered, so this must come before the registration. It also makes this thread the
    // context's owner.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    // A connection of its own rather than the shared one from g_bus_get, so the portal is a
    // separate peer on the bus, even to a program under test in the same process.
    bus_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus_ != nullptr) {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
      static const GDBusInterfaceVTable vtable = {
          [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer self) {
            const char* ns = nullptr;
            const char* key = nullptr;
            // The "&s" format borrows the strings from the parameters, so they are not freed.
            g_variant_get(parameters, "(&s&s)", &ns, &key);
            if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
              g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                         "no such setting");
              return;
            }
            GVariant* value = g_variant_new_uint32(static_cast<FakeSettingsPortal*>(self)->scheme_);
            // Read wraps the value once more than ReadOne.
            if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
          },
          nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      g_dbus_node_info_unref(node);
      // The name is requested only after the object is registered, so a client that sees the name
      // appear finds the interface behind it.
      GVariant* reply = g_dbus_connection_call_sync(
          bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply != nullptr) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        // Reply 1 means primary owner. With flag 4, a name already taken is refused at once
        // instead of queued for, and owned_ stays false, as it does without a bus connection.
        owned_ = result == 1;
        g_variant_unref(reply);
      }
    }
    // Set on failure too, or the constructor would wait forever.
    ready_ = true;
    g_main_loop_run(loop_);
    if (bus_ != nullptr) g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  std::atomic<guint32> scheme_;
  std::atomic<bool> ready_ = false;
  std::atomic<bool> owned_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::thread thread_;  // last: starts once everything above is in place
};

}  // namespace wren::test
