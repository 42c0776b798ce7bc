#include "app/core/FileWatcher.h"

#include <sys/inotify.h>

namespace wren {

namespace {

constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// The folder tells about its entries by name: created, moved in or out, deleted, written.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MODIFY |
                                        IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

FileWatcher::FileWatcher(std::string path, std::function<void()> onChange)
    : path_(std::move(path)), onChange_(std::move(onChange)), identity_(identityOf(path_)) {
  start();
}

FileWatcher::~FileWatcher() {
  // The guards remove every scheduled callback, so nothing reaches a destroyed watcher.
  pending_.reset();
  restart_.reset();
}

std::optional<FileWatcher::Identity> FileWatcher::identityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return Identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

void FileWatcher::start() {
  restart_.forget();
  const std::optional<Identity> before = identity_;
  const std::optional<Identity> now = identityOf(path_);
  identity_ = now;
  if (!now) {
    file_.reset();
    watchNearestFolder();
  } else {
    if (!file_.active() || !before || !before->sameFile(*now)) {
      file_ = InotifyHub::instance().subscribe(
          path_, kFileEvents, [this](std::uint32_t mask, std::string_view) { onFileEvent(mask); });
    }
    watchNearestFolder();
  }
  // A file that is back, or another file now at the path, is news; so is any difference
  // seen while polling.
  const bool appeared = now && (!before || !before->sameFile(*now));
  const bool changedWhilePolling = polling_ && now && before &&
                                   (now->size != before->size || now->modified.tv_sec != before->modified.tv_sec ||
                                    now->modified.tv_nsec != before->modified.tv_nsec);
  const bool gone = polling_ && before && !now;
  polling_ = (now && !file_.active()) || !folder_.active();
  if (appeared || changedWhilePolling || gone) scheduleChange();
  if (polling_) scheduleRestart(kPollMs);
}

void FileWatcher::watchNearestFolder() {
  // The deepest folder on the way to the file that exists; normally the file's own.
  std::string awaited = nameOf(path_);
  std::string folder = parentOf(path_);
  while (folder != "/" && !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
    awaited = nameOf(folder);
    folder = parentOf(folder);
  }
  if (folder == folderPath_ && awaited == awaitedName_ && folder_.active()) return;
  folderPath_ = folder;
  awaitedName_ = awaited;
  folder_ = InotifyHub::instance().subscribe(
      folder, kFolderEvents,
      [this](std::uint32_t mask, std::string_view name) { onFolderEvent(mask, name); });
}

void FileWatcher::onFileEvent(std::uint32_t mask) {
  // A delete or move of the file, or of the last link to it, means the path must be looked
  // at again; everything else is a change of the file itself.
  if (mask & (kGoneEvents | IN_ATTRIB)) scheduleRestart(kRestartMs);
  scheduleChange();
}

void FileWatcher::onFolderEvent(std::uint32_t mask, std::string_view name) {
  if (mask & (kGoneEvents | IN_Q_OVERFLOW)) {
    // The folder itself went away, and the file with it (or events were lost): find where
    // to wait now, and let the owner find out what is left.
    scheduleRestart(kRestartMs);
    scheduleChange();
    return;
  }
  if (name != awaitedName_) return;
  // An entry on the way to the file was created, replaced, removed or written.
  if (mask & (IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) scheduleRestart(kRestartMs);
  if (mask & (IN_MOVED_FROM | IN_DELETE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE)) scheduleChange();
}

void FileWatcher::scheduleRestart(guint delayMs) {
  restart_.set(g_timeout_add(delayMs, [](gpointer self) {
    static_cast<FileWatcher*>(self)->start();
    return G_SOURCE_REMOVE;
  }, this));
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
