#include "app/core/DocumentTitle.h"

#include <glib.h>

#include <vector>

#include "app/core/DocumentRules.h"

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

std::string folderLabel(std::string_view path, std::string_view home) {
  std::string folder = standardizePath(path);
  const std::size_t slash = folder.find_last_of('/');
  folder.resize(slash == 0 ? 1 : slash);
  // A home of "/" would turn every folder into "~".
  const std::string homeFolder = home.empty() ? std::string() : standardizePath(home);
  if (homeFolder.size() > 1 && isInsideFolder(folder, homeFolder)) folder = "~" + folder.substr(homeFolder.size());
  return shortened(folder);
}

std::string folderLabel(std::string_view path) { return folderLabel(path, g_get_home_dir()); }

std::string nameWithFolder(std::string_view path, std::string_view home) {
  const std::string standard = standardizePath(path);
  return standard.substr(standard.find_last_of('/') + 1) + " \u2014 " + folderLabel(standard, home);
}

std::string nameWithFolder(std::string_view path) { return nameWithFolder(path, g_get_home_dir()); }

}  // namespace wren
