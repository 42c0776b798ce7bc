/*
 * Holds the settings in memory and keeps them in a key file. The constructor loads the file,
 * getters answer from memory, and setters change a member and then call save. save reads the file
 * again, lays the members over its keys and writes the result whole, so keys unknown to this code
 * survive while known ones take this object's values. Numbers stay in memory as they were read;
 * storedZoom, outlineWidth and windowSize judge them when asked.
 */
#include "app/core/Settings.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "app/core/AtomicFile.h"
#include "app/core/FileReading.h"

namespace wren {

namespace {

// These names are the file's format: after a rename the value under the old key is no longer read,
// though save still carries that key along.
constexpr const char* kReaderGroup = "Reader";
constexpr const char* kZoomKey = "TextZoom";
constexpr const char* kWindowGroup = "WrenMarkdownReader";
constexpr const char* kToolbarKey = "ToolbarItems";
constexpr const char* kOutlineShownKey = "OutlineShown";
constexpr const char* kOutlineWidthKey = "OutlineWidth";
constexpr const char* kFilesShownKey = "FilesPanelShown";
constexpr const char* kLinksInWindowKey = "OpenLinkedDocumentsInWindow";
constexpr const char* kPageNumbersKey = "PageNumbersInPrint";
constexpr const char* kScrollTogetherKey = "ScrollSourceWithPage";
constexpr std::uint64_t kSettingsSizeLimit = kMegabyte;
constexpr const char* kStyleKey = "Style";
constexpr const char* kRemotePicturesKey = "RemotePictures";
constexpr const char* kRemotePictureFoldersKey = "RemotePictureFolders";

struct RemotePicturesName {
  RemotePicturesChoice choice;
  const char* name;
};
// Serves both directions, remotePicturesName and remotePicturesNamed. A choice without a row here
// would be saved as "load".
constexpr RemotePicturesName kRemotePicturesNames[] = {
    {RemotePicturesChoice::Load, "load"},
    {RemotePicturesChoice::Ask, "ask"},
    {RemotePicturesChoice::Never, "never"},
};

struct StyleName {
  StylePreference style;
  const char* name;
};
// Used by load and save alike; a style without a row would leave the stored key unchanged.
constexpr StyleName kStyleNames[] = {
    {StylePreference::FollowSystem, "system"},
    {StylePreference::Light, "light"},
    {StylePreference::Dark, "dark"},
};

// Releases the key file on each way out of load and save, early returns included. Copying is off
// because two owners would release it twice.
struct KeyFile {
  KeyFile() : file(g_key_file_new()) {}
  ~KeyFile() { g_key_file_unref(file); }
  KeyFile(const KeyFile&) = delete;
  KeyFile& operator=(const KeyFile&) = delete;
  GKeyFile* file;
};

std::optional<int> readInt(GKeyFile* file, const char* group, const char* key) {
  GError* error = nullptr;
  int value = g_key_file_get_integer(file, group, key, &error);
  // GLib returns 0 on failure, so only the error tells a missing or malformed key from a stored 0.
  if (error != nullptr) {
    g_error_free(error);
    return std::nullopt;
  }
  return value;
}

// Missing also stands for a file that does not parse, which save then replaces; Unreadable makes
// save give up without writing.
enum class Loaded { Keys, Missing, Unreadable };

// The file's keys: none when it is missing or damaged; none either, and the file is left
// alone, when it cannot be read: not a regular file (a named pipe would block the start),
// larger than any settings file, or not readable.
Loaded loadKeys(GKeyFile* keys, const std::string& path) {
  const std::optional<std::string> bytes = readFileBounded(path, {kSettingsSizeLimit});
  // The test follows symbolic links, so a link to nowhere counts as Missing.
  if (!bytes) return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ? Loaded::Unreadable : Loaded::Missing;
  // Without the flag, comments written by hand would vanish at the next save.
  const bool parsed = g_key_file_load_from_data(keys, bytes->data(), bytes->size(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  return parsed ? Loaded::Keys : Loaded::Missing;
}

}  // namespace

std::string Settings::defaultPath() {
  // Read the variable each time (GLib caches its own answer for the whole process).
  const char* config = g_getenv("XDG_CONFIG_HOME");
  std::string base = config != nullptr && *config == '/'
                         ? config
                         : std::string(g_get_home_dir()) + "/.config";
  return base + "/wrenfold-markdown/settings.ini";
}

Settings::Settings(std::string path) : path_(std::move(path)) { load(); }

void Settings::load() {
  KeyFile keys;
  if (loadKeys(keys.file, path_) != Loaded::Keys) return;
  // Shared by the calls below and cleared after each: GLib expects it to be null on entry, and a
  // leftover error would make the next good value look missing.
  GError* error = nullptr;
  double zoom = g_key_file_get_double(keys.file, kReaderGroup, kZoomKey, &error);
  if (error == nullptr) zoom_ = zoom;
  g_clear_error(&error);
  if (char* style = g_key_file_get_string(keys.file, kReaderGroup, kStyleKey, nullptr)) {
    for (const StyleName& known : kStyleNames) {
      // A word not in the table matches nothing and leaves FollowSystem.
      if (g_strcmp0(style, known.name) == 0) style_ = known.style;
    }
    g_free(style);
  }
  if (char* remote = g_key_file_get_string(keys.file, kReaderGroup, kRemotePicturesKey, nullptr)) {
    remotePictures_ = remotePicturesNamed(remote).value_or(RemotePicturesChoice::Load);
    g_free(remote);
  }
  gsize count = 0;
  if (char** folders = g_key_file_get_string_list(keys.file, kReaderGroup, kRemotePictureFoldersKey, &count, nullptr)) {
    // Only absolute paths: a relative one would allow wherever the reader was started.
    for (gsize i = 0; i < count; ++i) {
      if (folders[i][0] == '/') remotePictureFolders_.emplace_back(folders[i]);
    }
    g_strfreev(folders);
  }
  count = 0;
  if (char** items = g_key_file_get_string_list(keys.file, kWindowGroup, kToolbarKey, &count, nullptr)) {
    toolbarItems_ = std::vector<std::string>(items, items + count);
    g_strfreev(items);
  }
  // A missing boolean reads as false, which is the default here and for the links setting, so no
  // error check is needed. The ones that default to true or to unset do check.
  outlineShown_ = g_key_file_get_boolean(keys.file, kWindowGroup, kOutlineShownKey, nullptr);
  outlineWidth_ = readInt(keys.file, kWindowGroup, kOutlineWidthKey);
  const bool filesShown = g_key_file_get_boolean(keys.file, kWindowGroup, kFilesShownKey, &error);
  if (error == nullptr) filesPanelShown_ = filesShown;  // missing: as the project suggests
  g_clear_error(&error);
  openLinksInWindow_ = g_key_file_get_boolean(keys.file, kReaderGroup, kLinksInWindowKey, nullptr);
  const bool pageNumbers = g_key_file_get_boolean(keys.file, kReaderGroup, kPageNumbersKey, &error);
  if (error == nullptr) pageNumbersInPrint_ = pageNumbers;  // missing: on
  g_clear_error(&error);
  const bool together = g_key_file_get_boolean(keys.file, kReaderGroup, kScrollTogetherKey, &error);
  if (error == nullptr) scrollTogether_ = together;  // missing: on
  g_clear_error(&error);
  std::optional<int> width = readInt(keys.file, kWindowGroup, "Width");
  std::optional<int> height = readInt(keys.file, kWindowGroup, "Height");
  // Half a size is no use: with either number missing, neither is kept.
  if (width && height) windowSize_ = WindowSize{*width, *height};
}

bool Settings::save() const {
  KeyFile keys;
  // Keep whatever else the file holds, and a file that cannot be read as it is.
  if (loadKeys(keys.file, path_) == Loaded::Unreadable) return false;
  // A value that was never set is not written, and whatever the file holds under its key stays.
  if (zoom_) g_key_file_set_double(keys.file, kReaderGroup, kZoomKey, *zoom_);
  for (const StyleName& known : kStyleNames) {
    if (known.style == style_) g_key_file_set_string(keys.file, kReaderGroup, kStyleKey, known.name);
  }
  g_key_file_set_string(keys.file, kReaderGroup, kRemotePicturesKey, remotePicturesName(remotePictures_));
  // With no folder in memory the key is left as it is; otherwise the list in memory replaces the
  // stored one.
  if (!remotePictureFolders_.empty()) {
    std::vector<const char*> folders;
    for (const std::string& folder : remotePictureFolders_) folders.push_back(folder.c_str());
    g_key_file_set_string_list(keys.file, kReaderGroup, kRemotePictureFoldersKey, folders.data(), folders.size());
  }
  if (toolbarItems_) {
    // Borrowed pointers into toolbarItems_, good for this call because GLib copies the strings.
    std::vector<const char*> items;
    for (const std::string& item : *toolbarItems_) items.push_back(item.c_str());
    g_key_file_set_string_list(keys.file, kWindowGroup, kToolbarKey, items.data(), items.size());
  } else {
    // Unset means the defaults were restored. The keys were just read back from the file, so the
    // old list would return at the next start if it were not removed.
    g_key_file_remove_key(keys.file, kWindowGroup, kToolbarKey, nullptr);
  }
  g_key_file_set_boolean(keys.file, kWindowGroup, kOutlineShownKey, outlineShown_);
  g_key_file_set_boolean(keys.file, kReaderGroup, kPageNumbersKey, pageNumbersInPrint_);
  if (filesPanelShown_) g_key_file_set_boolean(keys.file, kWindowGroup, kFilesShownKey, *filesPanelShown_);
  g_key_file_set_boolean(keys.file, kReaderGroup, kLinksInWindowKey, openLinksInWindow_);
  g_key_file_set_boolean(keys.file, kReaderGroup, kScrollTogetherKey, scrollTogether_);
  if (outlineWidth_) g_key_file_set_integer(keys.file, kWindowGroup, kOutlineWidthKey, *outlineWidth_);
  if (windowSize_) {
    g_key_file_set_integer(keys.file, kWindowGroup, "Width", windowSize_->width);
    g_key_file_set_integer(keys.file, kWindowGroup, "Height", windowSize_->height);
  }
  char* folder = g_path_get_dirname(path_.c_str());
  // A failure here shows up as a failed write below. Existing folders keep their mode.
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  gsize length = 0;
  char* data = g_key_file_to_data(keys.file, &length, nullptr);
  // Through a symbolic link (settings kept with other dotfiles), keeping the permissions.
  std::string error;
  // The view points into `data`, which is therefore freed only after the write.
  const bool saved = writeFileAtomically(path_, std::string_view(data, length), error, {.allowStreams = false});
  g_free(data);
  return saved;
}

double Settings::storedZoom() const {
  // Not above zero would leave no page to read.
  if (!zoom_ || !std::isfinite(*zoom_) || *zoom_ <= 0) return 1.0;
  return *zoom_;
}

double Settings::setZoom(double zoom) {
  // NaN has to be replaced before the clamp, which would let it through. 5 becomes 3.0 and 0.1
  // becomes 0.5, but infinity becomes 1.0, not the maximum.
  zoom_ = std::clamp(std::isfinite(zoom) ? zoom : 1.0, kMinZoom, kMaxZoom);
  save();
  return *zoom_;
}

void Settings::setOutlineShown(bool shown) {
  if (shown == outlineShown_) return;
  outlineShown_ = shown;
  save();
}

void Settings::setFilesPanelShown(bool shown) {
  // An unset value equals neither true nor false, so a first choice of "hidden" is stored as well.
  if (filesPanelShown_ == shown) return;
  filesPanelShown_ = shown;
  save();
}

void Settings::setOpenLinksInWindow(bool inWindow) {
  if (inWindow == openLinksInWindow_) return;
  openLinksInWindow_ = inWindow;
  save();
}

void Settings::setScrollTogether(bool together) {
  if (together == scrollTogether_) return;
  scrollTogether_ = together;
  save();
}

void Settings::setStyle(StylePreference style) {
  if (style == style_) return;
  style_ = style;
  save();
}

void Settings::setRemotePictures(RemotePicturesChoice choice) {
  if (choice == remotePictures_) return;
  remotePictures_ = choice;
  save();
}

void Settings::allowRemotePicturesIn(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return;
  // Drops one trailing slash, so "/notes/" and "/notes" are one entry and loadsRemotePictures can
  // expect a slash right after the folder's length. The root "/" stays whole.
  std::string kept = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  if (std::find(remotePictureFolders_.begin(), remotePictureFolders_.end(), kept) != remotePictureFolders_.end()) return;
  remotePictureFolders_.push_back(std::move(kept));
  save();
}

bool Settings::loadsRemotePictures(const std::string& path) const {
  if (remotePictures_ != RemotePicturesChoice::Ask) return remotePictures_ == RemotePicturesChoice::Load;
  // Inside the folder: its path and a slash start the document's, whole names only.
  return std::any_of(remotePictureFolders_.begin(), remotePictureFolders_.end(), [&path](const std::string& folder) {
    // "/notes/work" covers "/notes/work/a.md" but not "/notes/workshop/a.md", where the next
    // character is not a slash. The root needs its own case because it already ends in one.
    return folder == "/" || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
  });
}

const char* remotePicturesName(RemotePicturesChoice choice) {
  for (const RemotePicturesName& known : kRemotePicturesNames) {
    if (known.choice == choice) return known.name;
  }
  // Reached only by a value without a row in the table; the word matches the default choice.
  return "load";
}

std::optional<RemotePicturesChoice> remotePicturesNamed(std::string_view name) {
  for (const RemotePicturesName& known : kRemotePicturesNames) {
    if (name == known.name) return known.choice;
  }
  return std::nullopt;
}

bool exportLoadsRemotePictures(std::optional<RemotePicturesChoice> chosen, const std::string& path) {
  // A given choice decides without reading the settings file, and Ask counts as no here.
  if (chosen) return *chosen == RemotePicturesChoice::Load;
  // A temporary object reads the file afresh; nothing is set on it, so nothing is written.
  return Settings(Settings::defaultPath()).loadsRemotePictures(path);
}

std::optional<int> Settings::outlineWidth() const {
  // A width no one could read headings in, or wider than any screen, is not worth keeping.
  if (!outlineWidth_ || *outlineWidth_ < 120 || *outlineWidth_ > 2000) return std::nullopt;
  return outlineWidth_;
}

void Settings::setOutlineWidth(int width) {
  // Compares with the raw member, not with what outlineWidth() lets through.
  if (outlineWidth_ == width) return;
  outlineWidth_ = width;
  save();
}

void Settings::setPageNumbersInPrint(bool shown) {
  if (shown == pageNumbersInPrint_) return;
  pageNumbersInPrint_ = shown;
  save();
}

std::optional<std::vector<std::string>> Settings::toolbarItems() const { return toolbarItems_; }

void Settings::setToolbarItems(const std::optional<std::vector<std::string>>& items) {
  // Not compared with the old list: each call writes the file, and an empty optional makes save
  // remove the key.
  toolbarItems_ = items;
  save();
}

std::optional<WindowSize> Settings::windowSize() const {
  // A size below the window's minimum or absurdly large is not worth restoring.
  if (!windowSize_ || windowSize_->width < 480 || windowSize_->height < 360 ||
      windowSize_->width > 16384 || windowSize_->height > 16384) {
    return std::nullopt;
  }
  return windowSize_;
}

void Settings::setWindowSize(WindowSize size) {
  // Being given the size already held costs no write.
  if (windowSize_ == size) return;
  windowSize_ = size;
  save();
}

}  // namespace wren
