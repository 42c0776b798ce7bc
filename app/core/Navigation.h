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

enum class LinkTargetKind { External, MarkdownFile, OtherFile, MissingFile };

struct LinkTarget {
  LinkTargetKind kind = LinkTargetKind::External;
  std::string location;  // the URL for External, else the file path
  friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

// Where a clicked link goes: another application for web links and existing non-Markdown
// files, a reader window for Markdown files, a bell for missing files.
LinkTarget classifyLink(std::string_view url,
                        const std::function<bool(const std::string&)>& fileExists);

}  // namespace wren
