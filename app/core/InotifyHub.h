#pragma once
// One inotify instance for the whole program. The kernel allows each user only 128 of
// them, shared with every other program, so one per open document runs out; watches are
// cheap (thousands per user). Events are handed to the subscribers of each watch on the
// GLib main context of the thread that first used the hub.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/GObjectPtr.h"

namespace wren {

class InotifyHub {
 public:
  // The event's mask and, for events inside a watched folder, the name of the entry.
  using Handler = std::function<void(std::uint32_t mask, std::string_view name)>;

  // Removes its subscription when destroyed.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { reset(); }
    void reset();
    bool active() const;

   private:
    friend class InotifyHub;
    explicit Subscription(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
  };

  static InotifyHub& instance();

  // Watches what `path` names (following symbolic links) for the events in `mask`; an
  // inactive subscription, with errno set, when the path cannot be watched. Several
  // subscriptions on one file share the kernel's watch. The kernel ending a watch (the
  // file deleted, its file system unmounted) reaches the handler as IN_IGNORED, after
  // which the subscription is inactive.
  Subscription subscribe(const std::string& path, std::uint32_t mask, Handler handler);

  // Kernel watches in use, for tests.
  std::size_t watchCount() const { return subscribersByWatch_.size(); }
  bool isOpen() const { return fd_ >= 0; }

 private:
  InotifyHub();
  void readEvents();
  void dispatch(int watch, std::uint32_t mask, std::string_view name);
  void unsubscribe(std::uint64_t id);

  struct Subscriber {
    int watch = -1;
    Handler handler;
  };

  int fd_ = -1;
  SourceGuard source_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, Subscriber> subscribers_;
  std::map<int, std::vector<std::uint64_t>> subscribersByWatch_;
};

}  // namespace wren
