/*
 * Prefers a non-empty bus address from the environment, else builds one from an existing socket:
 * with XDG_RUNTIME_DIR at /run/user/1000, "unix:path=/run/user/1000/bus".
 */
#include "app/core/SessionBus.h"

#include <glib.h>

namespace wren {

std::optional<std::string> sessionBusAddress() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return std::string(address);
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  const std::string socket = std::string(runtime) + "/bus";
  if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return std::nullopt;
  return "unix:path=" + socket;
}

}  // namespace wren
