#pragma once
// Which local files a document's page and its exports may read: those inside the document's
// project (the nearest enclosing folder with a ".git" entry, else the document's own folder)
// and in folders the user allowed for that project. A stranger's document thus cannot show,
// or carry out in an export, pictures from elsewhere on the disk, whether it names them by
// "../", an absolute path or a symbolic link.
//
// The rules are pure functions over paths, with the file system passed in, so that they can
// be tested and fuzzed without one; the last few functions apply them to the real one.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// The absolute path with "." and ".." components and repeated slashes resolved, without
// looking at the file system; nothing for a relative path, one with a NUL, or one that
// climbs above "/".
std::optional<std::string> normalizedPath(std::string_view path);

// Whether the normalised absolute `path` is `folder` itself or lies below it.
bool isInsideFolder(std::string_view path, std::string_view folder);
bool isInsideFolders(std::string_view path, const std::vector<std::string>& folders);

// The project of a document: the nearest folder from the document's own folder upwards that
// holds a ".git" entry (`hasGitEntry(folder)`), else the document's folder. The home folder
// and "/" are never a project: a repository of settings files there would open everything.
std::string projectFolderOf(std::string_view documentPath, std::string_view home,
                            const std::function<bool(const std::string& folder)>& hasGitEntry);

// A path with its symbolic links resolved; nothing when it does not exist.
using RealPath = std::function<std::optional<std::string>(const std::string& path)>;

enum class FileAccess { Allowed, BadAddress, Missing, Outside };

struct FileAccessDecision {
  FileAccess access = FileAccess::BadAddress;
  std::string requested;  // the decoded path the address names ("" for a bad address)
  std::string real;       // its real path, when it exists
  friend bool operator==(const FileAccessDecision&, const FileAccessDecision&) = default;
};

// Whether a wren-file address may be read: its decoded path (query and fragment left out),
// resolved by `realPath`, must lie inside one of `folders` (real paths themselves).
FileAccessDecision decideFileAccess(std::string_view schemeURL, const std::vector<std::string>& folders,
                                    const RealPath& realPath);

// --- On the real file system.

// realpath(3).
std::optional<std::string> realPathOf(const std::string& path);

// The real path of the document's project folder.
std::string projectFolderFor(const std::string& documentPath);

// The real paths of the document's project folder and of `allowed`, the folders a file
// named by the document may lie in.
std::vector<std::string> readableFoldersFor(const std::string& documentPath,
                                            const std::vector<std::string>& allowed = {});

// Whether the file at `path` lies inside `folders` once its links are resolved.
bool mayReadFile(const std::string& path, const std::vector<std::string>& folders);

}  // namespace wren
