#include "app/core/Settings.h"

#include <glib.h>

#include <cmath>

namespace wren {

namespace {

constexpr const char* kReaderGroup = "Reader";
constexpr const char* kZoomKey = "TextZoom";
constexpr const char* kWindowGroup = "WrenMarkdownReader";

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
  if (error != nullptr) {
    g_error_free(error);
    return std::nullopt;
  }
  return value;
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
  if (!g_key_file_load_from_file(keys.file, path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
    return;
  }
  GError* error = nullptr;
  double zoom = g_key_file_get_double(keys.file, kReaderGroup, kZoomKey, &error);
  if (error == nullptr) {
    zoom_ = zoom;
  } else {
    g_error_free(error);
  }
  std::optional<int> width = readInt(keys.file, kWindowGroup, "Width");
  std::optional<int> height = readInt(keys.file, kWindowGroup, "Height");
  if (width && height) windowSize_ = WindowSize{*width, *height};
}

bool Settings::save() const {
  KeyFile keys;
  // Keep whatever else the file holds.
  g_key_file_load_from_file(keys.file, path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  if (zoom_) g_key_file_set_double(keys.file, kReaderGroup, kZoomKey, *zoom_);
  if (windowSize_) {
    g_key_file_set_integer(keys.file, kWindowGroup, "Width", windowSize_->width);
    g_key_file_set_integer(keys.file, kWindowGroup, "Height", windowSize_->height);
  }
  char* folder = g_path_get_dirname(path_.c_str());
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  return g_key_file_save_to_file(keys.file, path_.c_str(), nullptr);
}

double Settings::storedZoom() const {
  if (!zoom_ || !std::isfinite(*zoom_) || *zoom_ < kMinZoom || *zoom_ > kMaxZoom) return 1.0;
  return *zoom_;
}

void Settings::setZoom(double zoom) {
  zoom_ = zoom;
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
  if (windowSize_ == size) return;
  windowSize_ = size;
  save();
}

}  // namespace wren
