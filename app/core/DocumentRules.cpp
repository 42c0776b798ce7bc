/*
 * Reduces paths to one textual form and decides from it which files count as resources and which
 * are listed as recent. isInsideFolder standardises both its arguments, and shouldNoteRecent and
 * recentMenuItems rest on it, so relative or untidy paths may be passed in. A relative path
 * depends on the working directory at the time of the call.
 */
#include "app/core/DocumentRules.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "app/core/Navigation.h"

namespace wren {

std::string standardizePath(std::string_view path) {
  std::string absolute(path);
  if (absolute.empty() || absolute.front() != '/') {
    char buffer[PATH_MAX];
    std::string cwd = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    absolute = cwd + "/" + absolute;
  }
  // The parts are views into `absolute`, which must not change until the result is built.
  // /a/./b/../c leaves a and c, giving /a/c.
  std::vector<std::string_view> parts;
  std::string_view rest(absolute);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to drop, so /../x becomes /x.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

bool isInsideFolder(std::string_view path, const std::optional<std::string>& folder) {
  if (!folder) return false;
  const std::string file = standardizePath(path);
  // The root is settled separately, since the last check would want a second slash at index 1 of
  // /etc.
  const std::string prefix = standardizePath(*folder);
  // Whole components: /app/res-notes is beside /app/res, not inside it.
  if (prefix == "/") return true;
  return file.starts_with(prefix) && (file.size() == prefix.size() || file[prefix.size()] == '/');
}

bool shouldNoteRecent(std::string_view path, const std::optional<std::string>& resourceFolder,
                      const std::vector<std::string>& args) {
  if (std::find(args.begin(), args.end(), "--ui-self-test") != args.end()) return false;
  return !isInsideFolder(path, resourceFolder);
}

std::vector<RecentItem> recentMenuItems(std::vector<RecentItem> items,
                                        const std::optional<std::string>& resourceFolder,
                                        std::size_t limit) {
  // Filtering comes before the cut, so that dropped items use up none of `limit`.
  std::erase_if(items, [&](const RecentItem& item) {
    const bool readable = item.mimeType.starts_with("text/") || isMarkdownFile(item.path);
    return !item.ours || !item.exists || !readable || isInsideFolder(item.path, resourceFolder);
  });
  // Items with equal times keep their incoming order.
  std::stable_sort(items.begin(), items.end(),
                   [](const RecentItem& a, const RecentItem& b) { return a.modified > b.modified; });
  if (items.size() > limit) items.resize(limit);
  return items;
}

}  // namespace wren
