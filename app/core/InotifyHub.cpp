#include "app/core/InotifyHub.h"

#include <glib-unix.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace wren {

InotifyHub& InotifyHub::instance() {
  // Lives as long as the process: watchers may be destroyed during static destruction.
  static InotifyHub* hub = new InotifyHub();
  return *hub;
}

InotifyHub::InotifyHub() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) return;
  source_.set(g_unix_fd_add(fd_, G_IO_IN, [](gint, GIOCondition, gpointer self) -> gboolean {
    static_cast<InotifyHub*>(self)->readEvents();
    return G_SOURCE_CONTINUE;
  }, this));
}

InotifyHub::Subscription InotifyHub::subscribe(const std::string& path, std::uint32_t mask, Handler handler) {
  if (fd_ < 0) {
    errno = EMFILE;
    return {};
  }
  // IN_MASK_ADD: another subscriber of the same file keeps the events it asked for.
  const int watch = inotify_add_watch(fd_, path.c_str(), mask | IN_MASK_ADD);
  if (watch < 0) return {};
  const std::uint64_t id = nextId_++;
  subscribers_[id] = Subscriber{watch, std::move(handler)};
  subscribersByWatch_[watch].push_back(id);
  return Subscription(id);
}

void InotifyHub::unsubscribe(std::uint64_t id) {
  const auto found = subscribers_.find(id);
  if (found == subscribers_.end()) return;
  const int watch = found->second.watch;
  subscribers_.erase(found);
  const auto shared = subscribersByWatch_.find(watch);
  if (shared == subscribersByWatch_.end()) return;  // the kernel ended the watch already
  std::erase(shared->second, id);
  if (shared->second.empty()) {
    subscribersByWatch_.erase(shared);
    inotify_rm_watch(fd_, watch);
  }
}

void InotifyHub::readEvents() {
  alignas(inotify_event) std::array<char, 16384> buffer{};
  for (;;) {
    const ssize_t n = read(fd_, buffer.data(), buffer.size());
    if (n <= 0) return;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      // The name is padded with NULs to the record's length.
      const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
      dispatch(event->wd, event->mask, name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

void InotifyHub::dispatch(int watch, std::uint32_t mask, std::string_view name) {
  // Handlers subscribe and unsubscribe as they go: work from a copy of the list, and skip
  // subscribers that are gone by their turn.
  std::vector<std::uint64_t> ids;
  if (mask & IN_Q_OVERFLOW) {
    // Events were lost: everybody looks again.
    for (const auto& [id, subscriber] : subscribers_) ids.push_back(id);
  } else if (const auto shared = subscribersByWatch_.find(watch); shared != subscribersByWatch_.end()) {
    ids = shared->second;
    if (mask & IN_IGNORED) {
      // The kernel has removed the watch; its number may be given out again.
      subscribersByWatch_.erase(shared);
      for (std::uint64_t id : ids) subscribers_[id].watch = -1;
    }
  }
  for (std::uint64_t id : ids) {
    const auto found = subscribers_.find(id);
    if (found == subscribers_.end()) continue;
    // A copy: the handler may end its own subscription.
    const Handler handler = found->second.handler;
    handler(mask, name);
  }
}

InotifyHub::Subscription& InotifyHub::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void InotifyHub::Subscription::reset() {
  if (id_ != 0) InotifyHub::instance().unsubscribe(std::exchange(id_, 0));
}

bool InotifyHub::Subscription::active() const {
  if (id_ == 0) return false;
  const auto& subscribers = InotifyHub::instance().subscribers_;
  const auto found = subscribers.find(id_);
  return found != subscribers.end() && found->second.watch >= 0;
}

}  // namespace wren
