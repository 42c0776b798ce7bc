#include "app/core/DocumentTitle.h"

#include <glib.h>

#include <vector>

namespace wren {

namespace {

// Longer folders lose their middle folders; what stays is still at least the first and
// the last.
constexpr std::size_t kLongestFolder = 48;

std::string shortened(const std::string& folder) {
  if (folder.size() <= kLongestFolder) return folder;
  std::vector<std::string_view> parts;
  std::string_view rest = folder;
  for (std::size_t slash; (slash = rest.find('/', 1)) != std::string_view::npos; rest.remove_prefix(slash)) {
    parts.push_back(rest.substr(0, slash));
  }
  parts.push_back(rest);
  if (parts.size() < 3) return folder;
  // The first part, then as many of the last ones as fit, the very last always.
  std::string tail(parts.back());
  for (std::size_t i = parts.size() - 2; i > 0; --i) {
    if (parts.front().size() + 2 + parts[i].size() + tail.size() > kLongestFolder) break;
    tail = std::string(parts[i]) + tail;
  }
  return std::string(parts.front()) + "/\u2026" + tail;
}

}  // namespace

std::string folderLabel(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string folder(slash == std::string_view::npos ? std::string_view(".") : path.substr(0, slash));
  if (folder.empty()) folder = "/";
  std::string home = g_get_home_dir();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  if (home.size() > 1 && folder.starts_with(home) && (folder.size() == home.size() || folder[home.size()] == '/')) {
    folder = "~" + folder.substr(home.size());
  }
  return shortened(folder);
}

std::string nameWithFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(name) + " \u2014 " + folderLabel(path);
}

}  // namespace wren
