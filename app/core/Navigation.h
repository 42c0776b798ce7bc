#pragma once
// Toolkit-free decisions of the preview: the wren-file URL form, the mapping of picture
// sources, which navigations the web view may perform, and where a clicked link goes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wren {

inline constexpr std::string_view kFileScheme = "wren-file";

// "wren-file://" followed by the absolute path, percent-encoded where a URL needs it.
std::string schemeURLForPath(std::string_view absolutePath);

// The decoded file path of a wren-file URL with a non-empty path; nothing for anything else.
std::optional<std::string> fileURLForSchemeURL(std::string_view url);

// The decoded path of a file: URL; nothing for anything else.
std::optional<std::string> pathForFileURL(std::string_view url);

// Picture sources given as file: URLs become wren-file URLs; every other source is kept.
std::string mapImageSource(const std::string& source);

// The URL as text without its fragment; the URL unchanged when it cannot be parsed.
std::string urlWithoutFragment(std::string_view url);

// Lower-cased extension of the last path component is one of the 12 Markdown extensions.
bool isMarkdownFile(std::string_view path);

enum class NavigationKind { LinkActivated, Other, BackForward, Reload, FormSubmission };

struct NavigationAction {
  std::optional<std::string> url;
  bool targetsSubframe = false;  // a frame that exists and is not the main frame
  NavigationKind kind = NavigationKind::Other;
};

struct NavigationDecision {
  bool allow = false;
  bool openLink = false;  // hand the URL to openLink after cancelling
  friend bool operator==(const NavigationDecision&, const NavigationDecision&) = default;
};

NavigationDecision decideNavigation(const NavigationAction& action,
                                    const std::optional<std::string>& baseURL);

// What a local path names, as far as following a link to it is concerned.
enum class FileKind { Missing, Folder, Regular, Runnable };

// What is at the path: a regular file with any executable bit, or a desktop entry, is
// runnable.
FileKind fileKindOf(const std::string& path);

enum class LinkTargetKind {
  WebPage,       // http, https, mailto: opened in their application at once
  OtherScheme,   // any other scheme (ssh:, smb:, apt:, editor handlers): asked first
  MarkdownFile,  // opened in a reader window
  Folder,        // opened in the file manager
  OtherFile,     // opened in its application, asked first
  RunnableFile,  // never handed over: shown in the file manager
  MissingFile,   // a bell
};

struct LinkTarget {
  LinkTargetKind kind = LinkTargetKind::WebPage;
  std::string location;  // the URL for the schemes, else the file path
  std::string fragment;  // of a Markdown file: the anchor to go to, decoded ("" for the top)
  friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

// Where a clicked link goes, from its URL and what is at a local path.
LinkTarget classifyLink(std::string_view url, const std::function<FileKind(const std::string&)>& kindOf);

}  // namespace wren
