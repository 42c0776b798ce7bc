/*
 * Decides which local files a document may read by comparing resolved paths with a list of
 * folders. readableFoldersFor builds that list from the allowed folders and the document's project
 * folder; decideFileAccess and mayReadFile then check a URL or a plain path against it. Both sides
 * of the comparison must have their symbolic links resolved, or a file inside a linked folder
 * would not match.
 */
#include "app/core/LocalFileRules.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "app/core/Navigation.h"

namespace wren {

// Works on the text alone, without looking at the disk. "/a/./b//../c/" becomes "/a/c", while
// "/.." gives nothing because it climbs above the root.
std::optional<std::string> normalizedPath(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  for (const std::string_view part : parts) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

// Expects normalized paths, so no trailing slash except for "/" itself. A folder counts as inside
// itself. "/home/ab" is not inside "/home/a", since the character after the prefix is not a slash.
bool isInsideFolder(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.empty()) return false;
  // The root ends in a slash already, so the test of the next character below would fail for it.
  if (folder == "/") return path.front() == '/';
  if (path.substr(0, folder.size()) != folder) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

bool isInsideFolders(std::string_view path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return isInsideFolder(path, folder); });
}

namespace {

// "/a/b" gives "/a" and "/a" gives "/", which is where the climb in projectFolderOf ends.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

std::string projectFolderOf(std::string_view documentPath, std::string_view home,
                            const std::function<bool(const std::string& folder)>& hasGitEntry) {
  const std::optional<std::string> document = normalizedPath(documentPath);
  if (!document) return "/";  // never reached with the absolute paths of documents
  const std::string folder = parentOf(*document);
  const std::string homeFolder = normalizedPath(home).value_or("");
  // The nearest folder with a Git entry wins. For /home/u/p/docs/a.md that is /home/u/p if it has
  // one; otherwise the climb stops at /home/u, which is not asked, and the result is
  // /home/u/p/docs.
  for (std::string candidate = folder; candidate != "/" && candidate != homeFolder; candidate = parentOf(candidate)) {
    if (hasGitEntry(candidate)) return candidate;
  }
  return folder;
}

// An address that gives no usable path returns the decision with its default values; `requested`
// is filled in before the disk is asked, so a missing file can still be named.
FileAccessDecision decideFileAccess(std::string_view schemeURL, const std::vector<std::string>& folders,
                                    const RealPath& realPath) {
  FileAccessDecision decision;
  const std::optional<std::string> decoded = fileURLForSchemeURL(schemeURL);
  if (!decoded) return decision;
  const std::optional<std::string> requested = normalizedPath(*decoded);
  if (!requested) return decision;
  decision.requested = *requested;
  const std::optional<std::string> real = realPath(*requested);
  const std::optional<std::string> normalReal = real ? normalizedPath(*real) : std::nullopt;
  if (!normalReal) {
    decision.access = FileAccess::Missing;
    return decision;
  }
  decision.real = *normalReal;
  // The real path is judged, not the requested one: a link inside a folder that points elsewhere
  // is Outside.
  decision.access = isInsideFolders(decision.real, folders) ? FileAccess::Allowed : FileAccess::Outside;
  return decision;
}

// With a null buffer realpath allocates the result, which must be freed. It fails for a path that
// does not exist.
std::optional<std::string> realPathOf(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

std::string projectFolderFor(const std::string& documentPath) {
  const char* home = g_get_home_dir();
  const std::string project =
      projectFolderOf(documentPath, home != nullptr ? home : "", [](const std::string& folder) {
        struct stat info {};
        // lstat accepts any kind of entry, so the .git file of a worktree or submodule counts like
        // a folder.
        return lstat((folder + "/.git").c_str(), &info) == 0;
      });
  return realPathOf(project).value_or(project);
}

std::vector<std::string> readableFoldersFor(const std::string& documentPath, const std::vector<std::string>& allowed) {
  std::vector<std::string> folders;
  for (const std::string& folder : allowed) {
    // Allowed folders that cannot be resolved are left out.
    if (std::optional<std::string> real = realPathOf(folder)) folders.push_back(*real);
  }
  folders.push_back(projectFolderFor(documentPath));
  return folders;
}

// A file that does not exist gives false, just as one outside the folders does.
bool mayReadFile(const std::string& path, const std::vector<std::string>& folders) {
  const std::optional<std::string> normal = normalizedPath(path);
  if (!normal) return false;
  const std::optional<std::string> real = realPathOf(*normal);
  return real && isInsideFolders(*real, folders);
}

}  // namespace wren
