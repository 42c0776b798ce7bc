#pragma once
// The user's session bus, if there is one to talk to. GLib would otherwise try to start one
// (dbus-launch) and warn when it cannot.

#include <optional>
#include <string>

namespace wren {

// DBUS_SESSION_BUS_ADDRESS, or the bus socket in XDG_RUNTIME_DIR; nothing without either.
std::optional<std::string> sessionBusAddress();

}  // namespace wren
