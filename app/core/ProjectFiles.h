#pragma once
// The Markdown documents of a document's project, as the files panel and the folder search
// see them. The project is the nearest folder above the document with a ".git" entry, else
// the document's own folder. Folders are read one level at a time (the panel reads a folder
// when it is opened); ".git", "node_modules" and hidden folders are left out, and so are
// folders with no Markdown document at any depth. Only names are read: nothing here opens
// a file, so FIFOs and devices are harmless. A folder reached again through a symbolic link
// (a loop) is cut; a folder that cannot be read is reported, not fatal.
//
// Everything here may run on a worker thread; `Cancel` is checked between folders.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

using Cancel = std::atomic<bool>;

struct ProjectRoot {
  std::string folder;         // real path
  bool isRepository = false;  // it holds a ".git" entry
};

// The project the files panel shows for a document.
ProjectRoot projectRootFor(const std::string& documentPath);

struct ProjectEntry {
  std::string name;  // as shown: valid UTF-8 (bytes that are not become U+FFFD)
  std::string path;  // the file system's bytes
  bool isFolder = false;
  friend bool operator==(const ProjectEntry&, const ProjectEntry&) = default;
};

struct FolderListing {
  std::vector<ProjectEntry> entries;  // in panel order
  std::optional<std::string> problem;  // why the folder (or part of it) could not be read
};

// ".git", "node_modules" and hidden folders ("." first).
bool isLeftOutFolder(std::string_view name);

// README and index documents first, then by name in natural order ("2" before "10"),
// ignoring case.
bool comesBefore(const ProjectEntry& a, const ProjectEntry& b);
void sortEntries(std::vector<ProjectEntry>& entries);

// One level of `folder`: its Markdown documents and the folders that hold one at some depth.
FolderListing listFolder(const std::string& folder, const Cancel* cancel = nullptr);

// Every Markdown document below `root`, folder by folder in panel order, each folder once.
// Folders that cannot be read are named to `problem`. Stops when `visit` answers false.
void walkDocuments(const std::string& root, const std::function<bool(const std::string& path)>& visit,
                   const std::function<void(const std::string& problem)>& problem = {},
                   const Cancel* cancel = nullptr);

// A path relative to `root` as shown (UTF-8), e.g. "docs/guide.md".
std::string shownRelativePath(const std::string& root, const std::string& path);

}  // namespace wren
