#include "app/core/ProjectFiles.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "app/core/LocalFileRules.h"
#include "app/core/Navigation.h"

namespace wren {

namespace {

bool cancelled(const Cancel* cancel) { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }

std::string shownName(const char* bytes) {
  char* shown = g_filename_display_name(bytes);
  std::string name = shown;
  g_free(shown);
  return name;
}

std::string problemReading(const std::string& folder, int error) {
  return "Cannot read the folder “" + shownName(folder.c_str()) + "”: " + std::strerror(error) + ".";
}

// A folder once, by device and inode: the same folder reached through a link is not read again.
using Visited = std::set<std::pair<dev_t, ino_t>>;

enum class Kind { Other, Folder, Document };

struct Child {
  std::string name;  // bytes
  Kind kind = Kind::Other;
  struct stat info {};  // for folders
};

// The children of a folder that may matter, classified without opening any of them. With
// `anyDocument`, only whether the folder holds a Markdown document matters: the first one
// found is the only child given, and the folders (which each cost a stat) are looked at
// only when no plain file is one.
std::optional<std::vector<Child>> readChildren(const std::string& folder, int* error, bool anyDocument = false) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    *error = errno;
    return std::nullopt;
  }
  std::vector<Child> children;
  std::vector<std::string> unresolved;  // links, folders and entries of unknown type
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.') continue;  // ".", "..", hidden files and folders
    const unsigned char type = entry->d_type;
    if (type == DT_REG) {
      if (!isMarkdownFile(name)) continue;
      children.push_back({name, Kind::Document});
      if (anyDocument) break;
    } else if (type == DT_LNK || type == DT_UNKNOWN || type == DT_DIR) {
      unresolved.emplace_back(name);
    }  // FIFOs, sockets, devices: left out
  }
  closedir(dir);
  if (anyDocument && !children.empty()) return children;
  for (std::string& name : unresolved) {
    Child child{std::move(name)};
    // stat follows a link; a dangling one (or one that vanished) is left out.
    if (stat((folder + "/" + child.name).c_str(), &child.info) != 0) continue;
    if (S_ISDIR(child.info.st_mode)) {
      if (isLeftOutFolder(child.name)) continue;
      child.kind = Kind::Folder;
    } else if (S_ISREG(child.info.st_mode) && isMarkdownFile(child.name)) {
      child.kind = Kind::Document;
      if (anyDocument) return std::vector<Child>{std::move(child)};
    } else {
      continue;  // other files, FIFOs, sockets, devices
    }
    children.push_back(std::move(child));
  }
  return children;
}

// Whether a Markdown document lies somewhere below the folder; each folder looked into once.
bool holdsDocuments(const std::string& folder, Visited& visited, const Cancel* cancel) {
  if (cancelled(cancel)) return false;
  int error = 0;
  std::optional<std::vector<Child>> children = readChildren(folder, &error, true);
  if (!children) return false;
  for (const Child& child : *children) {
    if (child.kind == Kind::Document) return true;
  }
  for (const Child& child : *children) {
    if (!visited.insert({child.info.st_dev, child.info.st_ino}).second) continue;
    if (holdsDocuments(folder + "/" + child.name, visited, cancel)) return true;
  }
  return false;
}

bool isFirstDocument(const ProjectEntry& entry) {
  if (entry.isFolder) return false;
  std::string_view name = entry.name;
  const std::string stem(name.substr(0, name.find('.')));
  char* lower = g_ascii_strdown(stem.c_str(), -1);
  const bool first = std::strcmp(lower, "readme") == 0 || std::strcmp(lower, "index") == 0;
  g_free(lower);
  return first;
}

std::string sortKey(const ProjectEntry& entry) {
  char* folded = g_utf8_casefold(entry.name.c_str(), -1);
  char* key = g_utf8_collate_key_for_filename(folded, -1);
  std::string result = std::string(isFirstDocument(entry) ? "0" : "1") + key;
  g_free(key);
  g_free(folded);
  return result;
}

}  // namespace

ProjectRoot projectRootFor(const std::string& documentPath) {
  ProjectRoot root;
  root.folder = projectFolderFor(documentPath);
  struct stat info {};
  root.isRepository = lstat((root.folder + "/.git").c_str(), &info) == 0;
  return root;
}

bool isLeftOutFolder(std::string_view name) {
  return name.empty() || name.front() == '.' || name == "node_modules";
}

bool comesBefore(const ProjectEntry& a, const ProjectEntry& b) {
  const std::string keyA = sortKey(a);
  const std::string keyB = sortKey(b);
  return keyA != keyB ? keyA < keyB : a.path < b.path;
}

void sortEntries(std::vector<ProjectEntry>& entries) {
  std::vector<std::pair<std::string, ProjectEntry>> keyed;
  keyed.reserve(entries.size());
  for (ProjectEntry& entry : entries) {
    std::string key = sortKey(entry);
    keyed.emplace_back(std::move(key), std::move(entry));
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.path < b.second.path;
  });
  entries.clear();
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
}

FolderListing listFolder(const std::string& folder, const Cancel* cancel) {
  FolderListing listing;
  int error = 0;
  std::optional<std::vector<Child>> children = readChildren(folder, &error);
  if (!children) {
    listing.problem = problemReading(folder, error);
    return listing;
  }
  // A link back to this folder or one above it would list the same documents for ever.
  const std::string real = realPathOf(folder).value_or(folder);
  Visited visited;
  struct stat self {};
  if (stat(folder.c_str(), &self) == 0) visited.insert({self.st_dev, self.st_ino});
  for (Child& child : *children) {
    if (cancelled(cancel)) break;
    const std::string path = folder + "/" + child.name;
    if (child.kind == Kind::Folder) {
      const std::optional<std::string> target = realPathOf(path);
      if (!target || isInsideFolder(real, *target)) continue;
      if (!visited.insert({child.info.st_dev, child.info.st_ino}).second) continue;
      if (access(path.c_str(), R_OK | X_OK) != 0) {
        listing.problem = problemReading(path, errno);
        continue;
      }
      if (!holdsDocuments(path, visited, cancel)) continue;
    }
    listing.entries.push_back({shownName(child.name.c_str()), path, child.kind == Kind::Folder});
  }
  sortEntries(listing.entries);
  return listing;
}

void walkDocuments(const std::string& root, const std::function<bool(const std::string& path)>& visit,
                   const std::function<void(const std::string& problem)>& problem, const Cancel* cancel) {
  Visited visited;
  struct stat self {};
  if (stat(root.c_str(), &self) == 0) visited.insert({self.st_dev, self.st_ino});
  // Depth first with an explicit stack: deep trees cost no call stack.
  std::vector<std::string> folders{root};
  while (!folders.empty() && !cancelled(cancel)) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    int error = 0;
    std::optional<std::vector<Child>> children = readChildren(folder, &error);
    if (!children) {
      if (problem) problem(problemReading(folder, error));
      continue;
    }
    std::vector<ProjectEntry> entries;
    for (Child& child : *children) {
      if (child.kind == Kind::Folder && !visited.insert({child.info.st_dev, child.info.st_ino}).second) continue;
      entries.push_back({shownName(child.name.c_str()), folder + "/" + child.name, child.kind == Kind::Folder});
    }
    sortEntries(entries);
    for (const ProjectEntry& entry : entries) {
      if (!entry.isFolder && !visit(entry.path)) return;
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      if (entry->isFolder) folders.push_back(entry->path);
    }
  }
}

std::string shownRelativePath(const std::string& root, const std::string& path) {
  std::string_view relative = path;
  if (relative.size() > root.size() && relative.substr(0, root.size()) == root && relative[root.size()] == '/') {
    relative.remove_prefix(root.size() + 1);
  }
  return shownName(std::string(relative).c_str());
}

}  // namespace wren
