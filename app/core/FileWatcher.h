#pragma once
// Watches one file and calls back on the main loop shortly after it changed. Follows the
// file across the ways tools write it (in place, append, attribute changes, replacing it
// by rename or by delete and create, a symbolic link switched to another file), debounces
// bursts, and when the path is missing waits for the name to come back in its folder, or
// in the nearest folder above that still exists, for as long as it takes. Everything
// runs on the GLib main context of the thread that made the watcher.

#include <glib.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "app/core/GObjectPtr.h"
#include "app/core/InotifyHub.h"

namespace wren {

class FileWatcher {
 public:
  static constexpr guint kDebounceMs = 150;
  static constexpr guint kRestartMs = 100;
  // Where the kernel refuses a watch (the per-user limit reached, a file system without
  // notifications), the path is looked at this often instead.
  static constexpr guint kPollMs = 1000;

  FileWatcher(std::string path, std::function<void()> onChange);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  const std::string& path() const { return path_; }
  // Whether the file itself is watched right now (it exists and the kernel watches it).
  bool isWatching() const { return file_.active(); }
  // Whether the path is looked at by polling, the kernel having refused a watch.
  bool isPolling() const { return polling_; }

 private:
  // What identifies the file at the path, and what tells a change when polling.
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool sameFile(const Identity& other) const { return device == other.device && inode == other.inode; }
  };

  void start();
  void watchNearestFolder();
  void onFileEvent(std::uint32_t mask);
  void onFolderEvent(std::uint32_t mask, std::string_view name);
  void scheduleRestart(guint delayMs);
  void scheduleChange();
  static std::optional<Identity> identityOf(const std::string& path);

  const std::string path_;
  const std::function<void()> onChange_;
  std::optional<Identity> identity_;  // of the file last seen at the path
  InotifyHub::Subscription file_;    // the file the path names
  InotifyHub::Subscription folder_;  // the folder holding the path's next missing (or last) name
  std::string folderPath_;
  std::string awaitedName_;          // the entry of folderPath_ that leads to the file
  bool polling_ = false;
  SourceGuard pending_;  // the debounced callback
  SourceGuard restart_;  // a look at the path again, after a replace or when polling
};

}  // namespace wren
