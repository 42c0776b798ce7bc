#pragma once
// Watches one file and calls back on the main loop shortly after it changed. Follows the
// file across the ways editors save (write in place, append, attribute changes, replace by
// delete or rename), debounces bursts, and keeps trying to reopen a path that is briefly
// missing. Everything runs on the GLib main context of the thread that made the watcher.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/GObjectPtr.h"

namespace wren {

class FileWatcher {
 public:
  static constexpr guint kDebounceMs = 150;
  static constexpr guint kRestartMs = 100;
  static constexpr guint kRetryMs = 250;
  static constexpr std::int64_t kRetryLimit = 20;

  FileWatcher(std::string path, std::function<void()> onChange);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  const std::string& path() const { return path_; }
  // Whether a descriptor is open on the file right now (not reopening, not given up).
  bool isWatching() const { return fd_ >= 0; }
  std::int64_t reopenAttempts() const { return reopenAttempts_; }

 private:
  enum Event : unsigned { kContent = 1, kReplaced = 2 };

  void start();
  void stop();
  void handleEvents(unsigned events);
  void scheduleChange();
  unsigned readEvents();

  const std::string path_;
  const std::function<void()> onChange_;
  int fd_ = -1;                 // the inotify descriptor while watching
  dev_t device_ = 0;            // the watched file's identity, to notice a replaced path
  ino_t inode_ = 0;
  SourceGuard fdSource_;        // delivers inotify events
  SourceGuard pending_;         // the debounced callback
  SourceGuard restart_;         // a reopen after a replace, or a retry after a failed open
  std::int64_t reopenAttempts_ = 0;
};

}  // namespace wren
