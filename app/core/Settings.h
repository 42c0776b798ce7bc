#pragma once
// The reader's settings file: a key file under $XDG_CONFIG_HOME/wrenfold-markdown/ with the
// text zoom and the remembered window size. Missing or damaged files give the defaults.

#include <optional>
#include <string>

namespace wren {

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class Settings {
 public:
  static constexpr double kMinZoom = 0.5;
  static constexpr double kMaxZoom = 3.0;

  // $XDG_CONFIG_HOME/wrenfold-markdown/settings.ini (or ~/.config/... without the variable).
  static std::string defaultPath();

  explicit Settings(std::string path);

  // "TextZoom", 1.0 when missing or not a number in [0.5, 3.0].
  double storedZoom() const;
  void setZoom(double zoom);

  // The size remembered under "WrenMarkdownReader", when there is a sensible one.
  std::optional<WindowSize> windowSize() const;
  void setWindowSize(WindowSize size);

  const std::string& path() const { return path_; }

 private:
  void load();
  bool save() const;

  std::string path_;
  std::optional<double> zoom_;
  std::optional<WindowSize> windowSize_;
};

}  // namespace wren
