#pragma once
// Toolkit-free rules of the document layer: standard paths, which files belong to the
// application's resources (the welcome document), and what goes into Open Recent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// An absolute path with "." and ".." components resolved and duplicate slashes removed,
// without touching the file system (symbolic links are kept).
std::string standardizePath(std::string_view path);

// Whether the standardised path is the standardised folder or lies below it, comparing
// whole path components.
bool isInsideFolder(std::string_view path, const std::optional<std::string>& folder);

// Whether opening this file adds it to the recent-documents list: never for the
// application's own resources, and never during a scripted UI self-test.
bool shouldNoteRecent(std::string_view path, const std::optional<std::string>& resourceFolder,
                      const std::vector<std::string>& args);

struct RecentItem {
  std::string path;
  bool ours = false;     // registered by this application
  bool exists = false;   // the file is still there
  std::int64_t modified = 0;  // when it was last used, for the order
  std::string mimeType;  // as the list records it
};

// The items shown in File ▸ Open Recent: ours, existing, outside the resources, documents
// the reader can show (a text type, or a Markdown file's name: not a PDF, Word or Rich Text
// file a file dialog listed on saving an export), most recent first, at most `limit`.
std::vector<RecentItem> recentMenuItems(std::vector<RecentItem> items,
                                        const std::optional<std::string>& resourceFolder,
                                        std::size_t limit);

}  // namespace wren
