/*
 * Lists the project's documents, then lets several threads take files from that list and search
 * them. Each file is read, refused if binary, decoded where needed and handed to searchText, which
 * has two ways to search: a byte search over the whole text for exact or ASCII queries, and a
 * slower comparison of folded lines for other queries. The threads share the list, an atomic index
 * into it and one mutex for the callbacks. The list must be complete before the first thread
 * starts, since no lock guards it.
 */
#include "app/core/FolderSearch.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "app/core/DocumentContent.h"
#include "app/core/FileReading.h"
#include "app/core/TextDecoding.h"

namespace wren {

namespace {

// The cast matters: where char is signed, bytes from 0x80 up are negative and would pass the
// comparison.
bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Letters, digits, '_' and every byte of a non-ASCII character count as word characters.
bool isWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || g_ascii_isalnum(c) || c == '_';
}

// The ends of the text count as word boundaries and are tested first, so no byte outside it is
// read. "caf" in "café" is refused, because the byte after it is a word byte.
bool isWholeWord(std::string_view text, std::size_t start, std::size_t length) {
  return (start == 0 || !isWordByte(text[start - 1])) &&
         (start + length >= text.size() || !isWordByte(text[start + length]));
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = g_ascii_tolower(c);
  return lower;
}

std::string casefold(std::string_view text) {
  char* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
  std::string result = folded;
  g_free(folded);
  return result;
}

// Adds `start` (an offset in `text`) to the match of its line, the line found from the
// offsets of line starts.
struct LineCollector {
  std::string_view text;
  std::vector<LineMatch> lines;
  std::size_t lineNumber = 1;
  std::size_t lineStart = 0;  // of lineNumber
  std::size_t scanned = 0;    // line breaks counted up to here

  void add(std::size_t start, std::size_t length) {
    // Matches arrive in order: count line breaks from where the last one was.
    for (std::size_t at = text.find('\n', scanned); at != std::string_view::npos && at < start;
         at = text.find('\n', at + 1)) {
      ++lineNumber;
      lineStart = at + 1;
      scanned = at + 1;
    }
    scanned = std::max(scanned, lineStart);
    // A further match on the same line only adds a range to the last entry.
    if (lines.empty() || lines.back().line != lineNumber) {
      std::size_t end = text.find('\n', lineStart);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(lineStart, end - lineStart);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back({lineNumber, std::string(line), {}});
    }
    // A match that runs past the line's text, as "b\r" does in "ab\r\n", lists the line without a
    // range.
    if (start - lineStart + length <= lines.back().text.size()) lines.back().ranges.emplace_back(start - lineStart, length);
  }
};

// Case folding may change lengths: a line is matched on its folded form, and its ranges
// are kept only where the folded line has the length of the line.
std::vector<LineMatch> searchFolded(std::string_view text, std::string_view query, const FolderSearchOptions& options) {
  std::vector<LineMatch> lines;
  const std::string wanted = casefold(query);
  std::size_t number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string folded = casefold(line);
    LineMatch match{number, std::string(line), {}};
    bool any = false;
    // Moves on by one byte, so matches may overlap here, unlike in the byte search of searchText.
    for (std::size_t at = folded.find(wanted); at != std::string::npos; at = folded.find(wanted, at + 1)) {
      if (options.wholeWords && !isWholeWord(folded, at, wanted.size())) continue;
      any = true;
      // The Kelvin sign takes three bytes and folds to a one-byte "k"; offsets in such a folded
      // line would not fit the original.
      if (folded.size() == line.size()) match.ranges.emplace_back(at, wanted.size());
    }
    if (any) lines.push_back(std::move(match));
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<LineMatch> searchText(std::string_view text, std::string_view query, const FolderSearchOptions& options) {
  // An empty needle would match without moving `from`, and the loop below would not end.
  if (query.empty()) return {};
  if (!options.matchCase && !isAscii(query)) return searchFolded(text, query, options);
  // ASCII letters fold byte for byte; the rest of the text is left as it is.
  std::string lowered;
  std::string loweredQuery;
  std::string_view haystack = text;
  std::string_view needle = query;
  if (!options.matchCase) {
    lowered = asciiLower(text);
    loweredQuery = asciiLower(query);
    haystack = lowered;
    needle = loweredQuery;
  }
  // The collector gets the original text, so results keep their case. Its offsets come from
  // `haystack`, which has the same length either way.
  LineCollector collector{text};
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
  auto from = haystack.begin();
  while (true) {
    auto [first, last] = searcher(from, haystack.end());
    if (first == haystack.end()) break;
    const auto start = static_cast<std::size_t>(first - haystack.begin());
    if (!options.wholeWords || isWholeWord(haystack, start, needle.size())) {
      collector.add(start, needle.size());
      from = last;
    } else {
      // Only one byte on, since a good match may overlap the refused one: for "x-x" in "xx-x-x"
      // the match at 1 fails, and the one at 3 begins on its last byte.
      from = first + 1;
    }
  }
  // A member of a local object is not moved by a plain return, hence the explicit move.
  return std::move(collector.lines);
}

std::optional<std::vector<LineMatch>> searchFile(const std::string& path, std::string_view query,
                                                 const FolderSearchOptions& options, const Cancel* cancel) {
  std::optional<std::string> bytes = readFileBounded(path, {.maxBytes = kFolderSearchSizeLimit, .cancelled = cancel});
  if (!bytes) return std::nullopt;
  // `bytes` is left in place on this path and moved from only when decoding is needed.
  if (std::optional<std::string_view> text = textWithoutDecoding(*bytes)) {
    if (contentKindOf(*text) == ContentKind::Binary) return std::nullopt;
    return searchText(*text, query, options);
  }
  DecodedText decoded = decodeTextAs(std::move(*bytes));
  if (contentKindOf(decoded.text) == ContentKind::Binary) return std::nullopt;
  return searchText(decoded.text, query, options);
}

void searchProject(const std::string& root, std::string_view query, const FolderSearchOptions& options,
                   unsigned threads, const std::function<void(FileMatches)>& found,
                   const std::function<void(const std::string& problem)>& problem, const Cancel* cancel) {
  std::mutex lock;  // one call of `found` or `problem` at a time
  std::vector<std::string> paths;
  walkDocuments(root, [&](const std::string& path) {
    paths.push_back(path);
    return true;
  }, [&](const std::string& text) {
    if (problem) problem(text);
  }, cancel);
  // Each increment hands out a different index, so no file is searched twice and a fast thread
  // simply takes more files.
  std::atomic<std::size_t> next{0};
  const std::string wanted(query);
  const auto work = [&] {
    for (std::size_t index = next++; index < paths.size(); index = next++) {
      if (cancel != nullptr && cancel->load()) return;
      std::optional<std::vector<LineMatch>> lines = searchFile(paths[index], wanted, options, cancel);
      if (!lines || lines->empty()) continue;
      // Taken only after the search, so files are searched in parallel; a slow `found` holds up
      // other threads that have results. Files arrive in the order they finish.
      std::lock_guard<std::mutex> hold(lock);
      found({paths[index], std::move(*lines)});
    }
  };
  std::vector<std::thread> workers;
  // The calling thread works too: 4 starts three threads, while 0 and 1 start none and `found`
  // runs on the caller.
  for (unsigned i = 1; i < std::max(threads, 1u); ++i) workers.emplace_back(work);
  work();
  // The workers use this function's locals by reference, so they must end before it returns.
  for (std::thread& worker : workers) worker.join();
}

}  // namespace wren
