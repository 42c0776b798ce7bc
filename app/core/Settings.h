#pragma once
// The reader's settings file: a key file under $XDG_CONFIG_HOME/wrenfold-markdown/ with the
// text zoom, the light or dark style, the outline, the header bar's items and the remembered
// window size. Missing or damaged files give the defaults.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// Light or dark: as the desktop says, or always one of them.
enum class StylePreference { FollowSystem, Light, Dark };

// Pictures from web servers: loaded, asked about for each document (loaded in the folders the
// user allowed), or never fetched.
enum class RemotePicturesChoice { Load, Ask, Never };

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

  static constexpr double kZoomStep = 1.1;

  // "TextZoom" as stored, 1.0 when missing, not a number, or not above zero. A value beyond
  // the limits that another program wrote is used as it is, until the next zoom command.
  double storedZoom() const;
  // Stores the zoom limited to [0.5, 3.0]; the value stored.
  double setZoom(double zoom);

  // The outline beside the page: whether it is shown, and how wide (nothing: the default).
  bool outlineShown() const { return outlineShown_; }
  void setOutlineShown(bool shown);
  std::optional<int> outlineWidth() const;
  void setOutlineWidth(int width);

  // The files panel: shown or hidden once the user chose (nothing: as the project suggests).
  std::optional<bool> filesPanelShown() const { return filesPanelShown_; }
  void setFilesPanelShown(bool shown);

  // Links to other Markdown documents show them in the same window (off: in their own).
  bool openLinksInWindow() const { return openLinksInWindow_; }
  void setOpenLinksInWindow(bool inWindow);

  // While the source pane is open, scrolling the source or the page brings the other to the
  // same block (on unless turned off).
  bool scrollTogether() const { return scrollTogether_; }
  void setScrollTogether(bool together);

  // The user's style; FollowSystem when unset or not understood.
  StylePreference style() const { return style_; }
  void setStyle(StylePreference style);

  // The items of the header bar shown (once a toolbar's), by name, in order, when the user
  // has chosen them.
  std::optional<std::vector<std::string>> toolbarItems() const;
  // Remembers the chosen items; nothing restores the defaults.
  void setToolbarItems(const std::optional<std::vector<std::string>>& items);

  // Page numbers and the title in the margins of printed pages and PDF exports (on unless
  // turned off in the print or export dialog).
  bool pageNumbersInPrint() const { return pageNumbersInPrint_; }
  void setPageNumbersInPrint(bool shown);

  // Remote pictures: Load when unset or not understood.
  RemotePicturesChoice remotePictures() const { return remotePictures_; }
  void setRemotePictures(RemotePicturesChoice choice);
  // The folders whose documents (also in folders below) load remote pictures under Ask.
  const std::vector<std::string>& remotePictureFolders() const { return remotePictureFolders_; }
  void allowRemotePicturesIn(const std::string& folder);
  // Whether the document at `path` (absolute) loads its remote pictures, as the choice and
  // the allowed folders say.
  bool loadsRemotePictures(const std::string& path) const;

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
  std::optional<std::vector<std::string>> toolbarItems_;
  bool outlineShown_ = false;
  StylePreference style_ = StylePreference::FollowSystem;
  bool pageNumbersInPrint_ = true;
  std::optional<int> outlineWidth_;
  std::optional<bool> filesPanelShown_;
  bool openLinksInWindow_ = false;
  RemotePicturesChoice remotePictures_ = RemotePicturesChoice::Load;
  std::vector<std::string> remotePictureFolders_;
  bool scrollTogether_ = true;
};

// "load", "ask", "never", and back (nothing for another word).
const char* remotePicturesName(RemotePicturesChoice choice);
std::optional<RemotePicturesChoice> remotePicturesNamed(std::string_view name);

// Whether a command line export of the document at `path` (absolute) loads its remote
// pictures: as `chosen` says (Load or Never), or without a choice as the settings file does
// (under Ask: only in the folders allowed).
bool exportLoadsRemotePictures(std::optional<RemotePicturesChoice> chosen, const std::string& path);

}  // namespace wren
