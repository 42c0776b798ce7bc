#pragma once
// Finding a text in every Markdown document of a project, for the folder search: the lines
// that hold it, with where it is in each line. Files over 16 MB and files that are not text
// are skipped, and so are the folders the files panel leaves out (ProjectFiles.h). Runs on
// worker threads; a cancelled search stops between files and inside long reads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/ProjectFiles.h"

namespace wren {

inline constexpr std::uint64_t kFolderSearchSizeLimit = 16 * 1024 * 1024;

struct FolderSearchOptions {
  bool matchCase = false;
  bool wholeWords = false;
};

struct LineMatch {
  std::size_t line = 0;  // from 1
  std::string text;      // the line (valid UTF-8, without its line break)
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // of the matches in `text`: start, length
  friend bool operator==(const LineMatch&, const LineMatch&) = default;
};

// The lines of `text` (valid UTF-8) that hold `query`. Without matchCase, letters match in
// either case (ASCII at byte speed, other letters by their case folding); with wholeWords a
// match neither starts nor ends inside a word.
std::vector<LineMatch> searchText(std::string_view text, std::string_view query, const FolderSearchOptions& options);

// The matches in one file; nothing when it was skipped (too large, not a regular file, not
// text, unreadable) or the search was cancelled.
std::optional<std::vector<LineMatch>> searchFile(const std::string& path, std::string_view query,
                                                 const FolderSearchOptions& options, const Cancel* cancel = nullptr);

struct FileMatches {
  std::string path;
  std::vector<LineMatch> lines;
};

// Searches every document below `root` on `threads` worker threads (at least one). Each file
// with matches goes to `found` as soon as it is searched, from a worker thread (one call at a
// time). Returns once every file is searched or the search was cancelled; folders that
// could not be read go to `problem`, also one call at a time.
void searchProject(const std::string& root, std::string_view query, const FolderSearchOptions& options,
                   unsigned threads, const std::function<void(FileMatches)>& found,
                   const std::function<void(const std::string& problem)>& problem = {},
                   const Cancel* cancel = nullptr);

}  // namespace wren
