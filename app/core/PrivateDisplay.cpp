/*
 * Launches Xvfb, waits for the display number it writes to a pipe, and points this process's
 * environment at that display. The returned object holds the server's pid, and its destructor ends
 * the server. start() has to run before GTK opens its display, since these variables are read
 * then.
 */
#include "app/core/PrivateDisplay.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace wren {

namespace {

constexpr int kStartMilliseconds = 10000;

// The display number Xvfb writes to `fd` once it accepts clients.
std::string readDisplayNumber(int fd) {
  std::string number;
  // One deadline covers the whole number, so a server that writes slowly does not restart the wait
  // with each byte.
  const gint64 deadline = g_get_monotonic_time() + kStartMilliseconds * 1000LL;
  while (true) {
    const gint64 left = (deadline - g_get_monotonic_time()) / 1000;
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return {};
    char c = 0;
    if (read(fd, &c, 1) != 1) return {};
    if (c == '\n') return number;
    if (c < '0' || c > '9' || number.size() > 6) return {};
    number.push_back(c);
  }
}

}  // namespace

std::unique_ptr<PrivateDisplay> PrivateDisplay::start() {
  char* program = g_find_program_in_path("Xvfb");
  if (program == nullptr) return nullptr;
  int pipe[2];
  if (!g_unix_open_pipe(pipe, FD_CLOEXEC, nullptr)) {
    g_free(program);
    return nullptr;
  }
  // Xvfb picks a free display itself and tells its number on descriptor 3.
  const char* argv[] = {program, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24", nullptr};
  const int sources[] = {pipe[1]};
  const int targets[] = {3};
  GPid pid = 0;
  const gboolean spawned = g_spawn_async_with_pipes_and_fds(
      nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
      nullptr, nullptr, -1, -1, -1, sources, targets, 1, &pid, nullptr, nullptr, nullptr, nullptr);
  g_free(program);
  // With the parent's copy closed, a server that exits early gives end of file and an empty number
  // at once, not a wait until the deadline.
  close(pipe[1]);
  if (!spawned) {
    close(pipe[0]);
    return nullptr;
  }
  const std::string number = readDisplayNumber(pipe[0]);
  close(pipe[0]);
  std::unique_ptr<PrivateDisplay> display(new PrivateDisplay(pid, ":" + number));
  if (number.empty()) return nullptr;  // stopped by the destructor
  g_setenv("DISPLAY", display->name_.c_str(), TRUE);
  g_setenv("GDK_BACKEND", "x11", TRUE);
  g_unsetenv("WAYLAND_DISPLAY");
  return display;
}

PrivateDisplay::~PrivateDisplay() {
  kill(server_, SIGTERM);
  int status = 0;
  // Reaps the child, which G_SPAWN_DO_NOT_REAP_CHILD leaves to this process; otherwise a zombie
  // would remain.
  waitpid(server_, &status, 0);
}

}  // namespace wren
