/*
 * Converts between file paths and wren-file URLs and decides what happens to navigations and
 * clicked links. Picture sources go from a file: URL to a decoded path and back out as an escaped
 * wren-file URL. A navigation is first allowed or refused; a refused link click is flagged for
 * opening, and classifyLink sorts a link's URL into a kind of target. The functions share no
 * state, and only fileKindOf touches the file system.
 */
#include "app/core/Navigation.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace wren {

namespace {

// Takes ownership of a string allocated by GLib: it is copied, then freed, and null becomes "".
// The caller must not use the pointer afterwards.
std::string takeString(char* text) {
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

// Owns one reference to a parsed URI, or null when parsing failed, so check `uri` before use. The
// ENCODED flag leaves the percent escapes in place, so that callers decode exactly once: "%2541"
// becomes "%41", not "A".
struct ParsedURI {
  explicit ParsedURI(std::string_view url)
      : uri(g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_ENCODED, nullptr)) {}
  ~ParsedURI() {
    if (uri != nullptr) g_uri_unref(uri);
  }
  // A copy would release the same reference a second time.
  ParsedURI(const ParsedURI&) = delete;
  ParsedURI& operator=(const ParsedURI&) = delete;
  GUri* uri;
};

// Only the path is returned; host, query and fragment are not looked at. The scheme must be given
// in lower case, since GLib reports it that way.
std::optional<std::string> decodedPathForScheme(std::string_view url, std::string_view scheme) {
  ParsedURI parsed(url);
  if (parsed.uri == nullptr || g_uri_get_scheme(parsed.uri) != scheme) return std::nullopt;
  const char* raw = g_uri_get_path(parsed.uri);
  if (raw == nullptr || *raw == '\0') return std::nullopt;
  char* decoded = g_uri_unescape_string(raw, nullptr);
  if (decoded == nullptr) return std::nullopt;  // an escaped NUL: no usable path
  return takeString(decoded);
}

// The URL's fragment, percent-decoded; as written when it does not decode.
std::string decodedFragment(std::string_view url) {
  ParsedURI parsed(url);
  const char* raw = parsed.uri != nullptr ? g_uri_get_fragment(parsed.uri) : nullptr;
  if (raw == nullptr) return {};
  char* decoded = g_uri_unescape_string(raw, nullptr);
  return decoded != nullptr ? takeString(decoded) : std::string(raw);
}

constexpr std::array<std::string_view, 12> kMarkdownExtensions = {
    "md", "markdown", "mdown", "mkd", "mkdn", "mdwn", "mdtxt", "mdtext", "mdx", "rmd", "txt", "text"};

}  // namespace

std::string schemeURLForPath(std::string_view absolutePath) {
  // Sub-delimiters, ':' and '@' may stay as they are in a path; everything else is escaped.
  std::string escaped = takeString(
      g_uri_escape_string(std::string(absolutePath).c_str(), "/!$&'()*+,;=:@", FALSE));
  return std::string(kFileScheme) + "://" + escaped;
}

// The prefix is checked before parsing because GLib lower-cases the scheme, after which
// "WREN-FILE:" would pass as well.
std::optional<std::string> fileURLForSchemeURL(std::string_view url) {
  // The scheme name is compared exactly, as written by schemeURLForPath.
  if (url.substr(0, kFileScheme.size() + 1) != std::string(kFileScheme) + ":") return std::nullopt;
  return decodedPathForScheme(url, kFileScheme);
}

std::optional<std::string> pathForFileURL(std::string_view url) {
  return decodedPathForScheme(url, "file");
}

std::string mapImageSource(const std::string& source) {
  std::string prefix = source.substr(0, 5);
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (prefix != "file:") return source;
  std::string lowered = "file" + source.substr(4);
  std::optional<std::string> path = pathForFileURL(lowered);
  if (!path) return source;
  return schemeURLForPath(*path);
}

std::string urlWithoutFragment(std::string_view url) {
  ParsedURI parsed(url);
  if (parsed.uri == nullptr) return std::string(url);
  std::string text = takeString(g_uri_to_string_partial(parsed.uri, G_URI_HIDE_FRAGMENT));
  return text.empty() ? std::string(url) : text;
}

bool isMarkdownFile(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kMarkdownExtensions.begin(), kMarkdownExtensions.end(), extension) !=
         kMarkdownExtensions.end();
}

NavigationDecision decideNavigation(const NavigationAction& action,
                                    const std::optional<std::string>& baseURL) {
  if (!action.url) return {false, false};
  if (action.targetsSubframe) return {true, false};
  const std::string& url = *action.url;
  if (action.kind == NavigationKind::Other) {
    if (baseURL && url == *baseURL) return {true, false};
    if (url == "about:blank") return {true, false};
  }
  // The '#' is required because a click on the page's bare address would otherwise compare equal
  // and load in the view.
  if (baseURL && url.find('#') != std::string::npos &&
      urlWithoutFragment(url) == urlWithoutFragment(*baseURL)) {
    return {true, false};  // a jump to an anchor of the page itself
  }
  return {false, action.kind == NavigationKind::LinkActivated};
}

FileKind fileKindOf(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link is judged by its target. Any failure counts as missing,
  // a dangling link included.
  if (stat(path.c_str(), &info) != 0) return FileKind::Missing;
  // Folders must be sorted out before the permission test, as they normally carry execute bits
  // too.
  if (S_ISDIR(info.st_mode)) return FileKind::Folder;
  std::string name = path.substr(path.rfind('/') + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || name.ends_with(".desktop")) return FileKind::Runnable;
  return FileKind::Regular;
}

LinkTarget classifyLink(std::string_view url, const std::function<FileKind(const std::string&)>& kindOf) {
  std::optional<std::string> path = fileURLForSchemeURL(url);
  if (!path) path = pathForFileURL(url);
  if (!path) {
    std::string scheme(url.substr(0, url.find(':')));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Without a colon, the whole text was taken as the scheme above, so a bare "http" must be kept
    // from counting as a web page.
    const bool web = url.find(':') != std::string_view::npos &&
                     (scheme == "http" || scheme == "https" || scheme == "mailto");
    return {web ? LinkTargetKind::WebPage : LinkTargetKind::OtherScheme, std::string(url)};
  }
  // A Markdown file is read, never run, whatever its permissions.
  if (isMarkdownFile(*path)) return {LinkTargetKind::MarkdownFile, *path, decodedFragment(url)};
  // Reached only for paths without a Markdown extension; a Markdown path is classified without
  // asking kindOf, even if nothing exists there.
  switch (kindOf(*path)) {
    case FileKind::Missing: return {LinkTargetKind::MissingFile, *path};
    case FileKind::Folder: return {LinkTargetKind::Folder, *path};
    case FileKind::Runnable: return {LinkTargetKind::RunnableFile, *path};
    case FileKind::Regular: break;
  }
  return {LinkTargetKind::OtherFile, *path};
}

}  // namespace wren
