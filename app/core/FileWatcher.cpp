#include "app/core/FileWatcher.h"

#include <glib-unix.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace wren {

namespace {

constexpr std::uint32_t kWatchedEvents =
    IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kReplacedEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

}  // namespace

FileWatcher::FileWatcher(std::string path, std::function<void()> onChange)
    : path_(std::move(path)), onChange_(std::move(onChange)) {
  start();
}

FileWatcher::~FileWatcher() {
  // The guards remove every scheduled callback, so nothing reaches a destroyed watcher.
  pending_.reset();
  restart_.reset();
  stop();
}

void FileWatcher::stop() {
  fdSource_.reset();
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

void FileWatcher::start() {
  restart_.forget();
  stop();
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  struct stat info {};
  bool opened = fd >= 0 && inotify_add_watch(fd, path_.c_str(), kWatchedEvents) >= 0 &&
                stat(path_.c_str(), &info) == 0;
  if (!opened) {
    if (fd >= 0) close(fd);
    if (reopenAttempts_ >= kRetryLimit) return;  // given up: stays silent until destroyed
    ++reopenAttempts_;
    restart_.set(g_timeout_add(kRetryMs, [](gpointer self) {
      static_cast<FileWatcher*>(self)->start();
      return G_SOURCE_REMOVE;
    }, this));
    return;
  }
  reopenAttempts_ = 0;
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  fdSource_.set(g_unix_fd_add(fd_, G_IO_IN, [](gint, GIOCondition, gpointer self) {
    auto* watcher = static_cast<FileWatcher*>(self);
    watcher->handleEvents(watcher->readEvents());
    // handleEvents may have dropped the descriptor; its guard then no longer names us.
    return watcher->fdSource_.active() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }, this));
}

unsigned FileWatcher::readEvents() {
  unsigned events = 0;
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (;;) {
    ssize_t n = read(fd_, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      if (event->mask & kReplacedEvents) events |= kReplaced;
      if (event->mask & (IN_MODIFY | IN_ATTRIB)) events |= kContent;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  // An unlink while another process keeps the file open only shows as an attribute change;
  // the path then names another file, or none, and must be reopened as after a delete.
  if (!(events & kReplaced)) {
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0 || info.st_ino != inode_ || info.st_dev != device_) {
      events |= kReplaced;
    }
  }
  return events;
}

void FileWatcher::handleEvents(unsigned events) {
  if (events == 0) return;
  if (events & kReplaced) {
    // The descriptor follows the old file; drop it and open the path again shortly.
    fdSource_.forget();
    stop();
    restart_.set(g_timeout_add(kRestartMs, [](gpointer self) {
      static_cast<FileWatcher*>(self)->start();
      return G_SOURCE_REMOVE;
    }, this));
  }
  scheduleChange();
}

void FileWatcher::scheduleChange() {
  pending_.set(g_timeout_add(kDebounceMs, [](gpointer self) {
    auto* watcher = static_cast<FileWatcher*>(self);
    watcher->pending_.forget();
    watcher->onChange_();  // may destroy the watcher: nothing after this line
    return G_SOURCE_REMOVE;
  }, this));
}

}  // namespace wren
